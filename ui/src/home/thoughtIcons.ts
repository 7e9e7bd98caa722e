import type { GlyphName } from '../components/glyphs';

/** Colour families of the trail's glyphs; the style sheet gives each its colour. */
export type GlyphTone = 'ink' | 'accent' | 'crisis' | 'warn' | 'safe';

export interface ThoughtGlyph {
  glyph: GlyphName;
  tone: GlyphTone;
}

const INFO: ThoughtGlyph = { glyph: 'eye', tone: 'ink' };

const BY_KEY: Record<string, ThoughtGlyph> = {
  eye: INFO,
  info: INFO,
  shield: { glyph: 'shield', tone: 'accent' },
  network: { glyph: 'network', tone: 'accent' },
  spinning: { glyph: 'spark', tone: 'accent' },
  bad: { glyph: 'alert', tone: 'crisis' },
  warn: { glyph: 'alert', tone: 'warn' },
  ok: { glyph: 'check', tone: 'safe' },
  chat: { glyph: 'chat', tone: 'accent' },
};

export function thoughtGlyph(icon: string): ThoughtGlyph {
  return Object.hasOwn(BY_KEY, icon) ? BY_KEY[icon] : INFO;
}

/**
 * Older rows fade; heartbeat lines never stand out. The style sheet gives each shade its
 * opacity (1, 0.78, 0.62, 0.55, 0.35).
 */
export type ThoughtShade = 'new' | 'recent' | 'heartbeat' | 'older' | 'oldest';

export function thoughtShade(index: number, heartbeat: boolean): ThoughtShade {
  if (index >= 16) return 'oldest';
  if (index >= 8) return 'older';
  if (heartbeat) return 'heartbeat';
  return index === 0 ? 'new' : 'recent';
}
