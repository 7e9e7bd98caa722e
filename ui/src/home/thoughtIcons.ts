import type { GlyphName } from '../components/glyphs';

export interface ThoughtGlyph {
  glyph: GlyphName;
  color: string;
}

const INFO: ThoughtGlyph = { glyph: 'eye', color: 'var(--color-ink-3)' };

const BY_KEY: Record<string, ThoughtGlyph> = {
  eye: INFO,
  info: INFO,
  shield: { glyph: 'shield', color: 'var(--color-accent)' },
  network: { glyph: 'network', color: 'var(--color-accent)' },
  spinning: { glyph: 'spark', color: 'var(--color-accent)' },
  bad: { glyph: 'alert', color: 'var(--color-crisis)' },
  warn: { glyph: 'alert', color: 'var(--color-warn)' },
  ok: { glyph: 'check', color: 'var(--color-safe)' },
  chat: { glyph: 'chat', color: 'var(--color-accent)' },
};

export function thoughtGlyph(icon: string): ThoughtGlyph {
  return Object.hasOwn(BY_KEY, icon) ? BY_KEY[icon] : INFO;
}

/** Older rows fade; heartbeat lines never stand out. */
export function thoughtOpacity(index: number, heartbeat: boolean): number {
  const base = index === 0 ? 1 : index < 8 ? 0.78 : index < 16 ? 0.55 : 0.35;
  return heartbeat ? Math.min(base, 0.62) : base;
}
