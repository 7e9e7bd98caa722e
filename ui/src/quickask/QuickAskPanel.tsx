import { useEffect, useReducer, useRef, useState } from 'react';
import { subscribeMany } from '../bridge/bridge';
import { commandApi } from '../bridge/commandApi';
import { createStreamTracker } from '../chat/streamIds';
import { Icon } from '../components/Icon';
import type { ChatDelta, ChatDone, ChatTool, ChatToolUpdate } from '../types';
import { initialQuickAsk, quickAskReducer } from './quickAskState';

// The panel's own stream ids ("qa1-…"), kept for the page's life.
const quickAskStream = createStreamTracker('qa');

function ToolChip({ tool }: { tool: ChatTool }) {
  const error = tool.status === 'error';
  const glyph = error ? 'alert' : tool.status === 'done' ? 'check' : 'spark';
  return (
    <span className={`chip ${error ? 'chip-crisis' : 'chip-accent'}`}>
      <Icon name={glyph} size={12} className={tool.status === 'running' ? 'spin' : undefined} />
      {tool.summary || tool.tool}
    </span>
  );
}

export function QuickAskPanel() {
  const [question, setQuestion] = useState('');
  const [attach, setAttach] = useState(false);
  const [state, dispatch] = useReducer(quickAskReducer, initialQuickAsk);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    input.current?.focus();
    const stop = subscribeMany([
      ['sentrel:chat-delta', (p: ChatDelta) => dispatch({ type: 'delta', streamId: p?.stream_id, delta: String(p?.delta ?? '') })],
      ['sentrel:chat-done', (p: ChatDone) => dispatch({ type: 'done', streamId: p?.stream_id })],
      [
        'sentrel:chat-tool',
        (p: ChatToolUpdate) =>
          dispatch({ type: 'tool', streamId: p?.stream_id, tool: { tool: p.tool, status: p.status, summary: p.summary } }),
      ],
    ]);
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') void commandApi.quickAskToggle();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      stop();
      document.removeEventListener('keydown', onKeyDown);
    };
  }, []);

  const ask = () => {
    const text = question.trim();
    if (text === '' || state.asking) return;
    const streamId = quickAskStream.next();
    dispatch({ type: 'ask', streamId });
    void commandApi.quickAsk({ stream_id: streamId, question: text, attach_screen: attach }).then((outcome) => {
      if (!outcome.ok) dispatch({ type: 'refused', streamId, error: outcome.error });
    });
  };

  const showSection = state.asking || state.answer !== '' || state.tools.length > 0;
  return (
    <main className="quickask-page">
      <h1 className="visually-hidden">Quick ask</h1>
      <div className="quickask-card">
        <div className="quickask-row">
          <Icon name="shield" size={20} style={{ color: 'var(--color-accent)' }} />
          <input
            ref={input}
            className="quickask-input"
            value={question}
            placeholder="Ask NORVA anything — is this safe? scan me. am I exposed?"
            aria-label="Question"
            onChange={(e) => setQuestion(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter' && !e.nativeEvent.isComposing) {
                e.preventDefault();
                ask();
              }
            }}
          />
          <button
            type="button"
            className={`chip ${attach ? 'chip-accent' : 'chip-neutral'} quickask-attach`}
            title="Attach a screenshot"
            aria-label="Attach a screenshot"
            aria-pressed={attach}
            onClick={() => setAttach((on) => !on)}
          >
            <Icon name="camera" size={14} />
          </button>
          <button
            type="button"
            className={`send-btn${question.trim() !== '' ? ' is-enabled' : ''}`}
            aria-label={state.asking ? 'Stop' : 'Ask'}
            disabled={question.trim() === ''}
            onClick={ask}
          >
            <Icon name={state.asking ? 'stop' : 'send'} size={16} />
          </button>
        </div>
        {showSection && (
          <div className="quickask-answer" aria-live="polite" tabIndex={0}>
            {state.tools.length > 0 && (
              <div className="quickask-tools">
                {state.tools.map((t) => (
                  <ToolChip key={t.tool} tool={t} />
                ))}
              </div>
            )}
            {state.answer !== '' ? (
              <p className="quickask-text">{state.answer}</p>
            ) : (
              state.asking && <p className="quickask-thinking">Thinking…</p>
            )}
          </div>
        )}
        <footer className={`quickask-footer mono${showSection ? ' has-line' : ''}`}>
          <span>↵ ask</span>
          <span>esc close</span>
          <span className="quickask-brand">NORVA quick-ask</span>
        </footer>
      </div>
    </main>
  );
}
