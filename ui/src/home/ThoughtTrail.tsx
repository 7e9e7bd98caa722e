import { memo, useLayoutEffect, useRef } from 'react';
import { Icon } from '../components/Icon';
import { relativeTime } from '../format/format';
import type { Thought } from '../types';
import { thoughtGlyph, thoughtShade, type ThoughtShade } from './thoughtIcons';

// A reader who scrolled further than this keeps their place when new lines arrive.
const STICKY_TOP_PX = 60;

interface ThoughtRowProps {
  thought: Thought;
  fresh: boolean;
  shade: ThoughtShade;
  time: string;
}

// Thoughts arrive several times a check, all day: a row is drawn again only when what it
// shows changed (its place's shade, freshness or time text), not for every new line. Rows
// carry no style attribute: WebKitGTK never frees what an element costs that has both a
// style attribute and custom properties of its own (the tone's glyph colour), so every
// visit of Home leaked a full trail's worth.
const ThoughtRow = memo(function ThoughtRow({ thought, fresh, shade, time }: ThoughtRowProps) {
  const { glyph, tone } = thoughtGlyph(thought.icon);
  return (
    <li
      className={`trail-row tone-${tone} shade-${shade}${fresh ? ' is-fresh fade-up' : ''}${thought.heartbeat ? ' is-heartbeat' : ''}`}
    >
      {fresh && <span className="trail-rail" aria-hidden="true" />}
      <span className="trail-glyph">
        <Icon name={glyph} size={15} />
      </span>
      <span className="trail-text">{thought.text}</span>
      <time className="trail-time mono">{time}</time>
    </li>
  );
});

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
      {thoughts.map((t, i) => (
        <ThoughtRow
          key={t.id}
          thought={t}
          fresh={i === 0}
          shade={thoughtShade(i, t.heartbeat)}
          time={relativeTime(t.ts, now)}
        />
      ))}
    </ol>
  );
}
