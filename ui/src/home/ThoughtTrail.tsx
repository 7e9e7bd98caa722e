import { useLayoutEffect, useRef, type CSSProperties } from 'react';
import { Icon } from '../components/Icon';
import { relativeTime } from '../format/format';
import type { Thought } from '../types';
import { thoughtGlyph, thoughtOpacity } from './thoughtIcons';

// A reader who scrolled further than this keeps their place when new lines arrive.
const STICKY_TOP_PX = 60;

export function ThoughtTrail({ thoughts, now }: { thoughts: Thought[]; now: number }) {
  const listRef = useRef<HTMLOListElement>(null);

  useLayoutEffect(() => {
    const list = listRef.current;
    if (list && list.scrollTop < STICKY_TOP_PX) list.scrollTop = 0;
  }, [thoughts]);

  if (thoughts.length === 0) {
    return (
      <div className="trail-empty">
        <Icon name="spark" size={20} className="spin" />
        <span>Waiting for the agent to start watching…</span>
      </div>
    );
  }

  return (
    <ol className="trail" ref={listRef} aria-label="Trail of thought" tabIndex={0}>
      {thoughts.map((t, i) => {
        const { glyph, color } = thoughtGlyph(t.icon);
        return (
          <li
            key={t.id}
            className={`trail-row${i === 0 ? ' is-fresh fade-up' : ''}${t.heartbeat ? ' is-heartbeat' : ''}`}
            style={{ opacity: thoughtOpacity(i, t.heartbeat), '--glyph-color': color } as CSSProperties}
          >
            {i === 0 && <span className="trail-rail" aria-hidden="true" />}
            <span className="trail-glyph" style={{ color }}>
              <Icon name={glyph} size={15} />
            </span>
            <span className="trail-text">{t.text}</span>
            <time className="trail-time mono">{relativeTime(t.ts, now)}</time>
          </li>
        );
      })}
    </ol>
  );
}
