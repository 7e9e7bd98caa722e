import type { CSSProperties } from 'react';
import { Icon } from '../components/Icon';
import { TONE_STYLE, type Tone } from './headline';

export interface ProtectionSwitchProps {
  active: boolean;
  tone: Tone;
  busy: boolean;
  onToggle(): void;
}

/** The big round switch on the Home page. */
export function ProtectionSwitch({ active, tone, busy, onToggle }: ProtectionSwitchProps) {
  const { color, glow } = TONE_STYLE[tone];
  return (
    <button
      type="button"
      className={`protection-switch ${active ? 'is-active' : 'is-idle'}`}
      aria-label={active ? 'Turn protection off' : 'Turn protection on'}
      disabled={busy}
      onClick={onToggle}
      style={{ '--tone-color': color, '--tone-glow': glow } as CSSProperties}
    >
      <span className="protection-switch-glow" aria-hidden="true" />
      {active && <span className="protection-switch-arc" aria-hidden="true" />}
      <span className="protection-switch-disc" aria-hidden="true">
        {active ? (
          <Icon name="shield" size={38} stroke={1.7} className="protection-switch-shield" />
        ) : (
          <Icon name="play" size={34} stroke={1.7} />
        )}
      </span>
    </button>
  );
}
