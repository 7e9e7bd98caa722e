import { useLayoutEffect, useRef } from 'react';
import { Icon } from '../components/Icon';

export interface ComposerProps {
  text: string;
  onText(text: string): void;
  attach: boolean;
  onToggleAttach(): void;
  streaming: boolean;
  onSend(): void;
  autoFocus?: boolean;
}

const MAX_HEIGHT_PX = 160;

export function Composer({ text, onText, attach, onToggleAttach, streaming, onSend, autoFocus }: ComposerProps) {
  const area = useRef<HTMLTextAreaElement>(null);

  // One row high, growing with its content up to a limit.
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.min(el.scrollHeight, MAX_HEIGHT_PX)}px`;
  }, [text]);

  const enabled = streaming || text.trim() !== '';
  return (
    <div className="composer glass-pane">
      <textarea
        ref={area}
        className="composer-input"
        rows={1}
        value={text}
        placeholder="Ask about anything on your screen…"
        aria-label="Message"
        autoFocus={autoFocus}
        onChange={(e) => onText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
            e.preventDefault();
            onSend();
          }
        }}
      />
      <div className="composer-bar">
        <button
          type="button"
          className={`chip ${attach ? 'chip-accent' : 'chip-neutral'}`}
          title="Attach a fresh screenshot to this message"
          aria-pressed={attach}
          onClick={onToggleAttach}
        >
          <Icon name="camera" size={13} />
          {attach ? 'Screen attached' : 'Attach screen'}
        </button>
        <button
          type="button"
          className={`send-btn${enabled ? ' is-enabled' : ''}`}
          aria-label={streaming ? 'Stop' : 'Send'}
          disabled={!enabled}
          onClick={onSend}
        >
          <Icon name={streaming ? 'stop' : 'send'} size={16} />
        </button>
      </div>
    </div>
  );
}
