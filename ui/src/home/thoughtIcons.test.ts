import { describe, expect, it } from 'vitest';
import { thoughtGlyph, thoughtShade } from './thoughtIcons';

describe('thought rows', () => {
  it.each([
    [0, false, 'new'],
    [1, false, 'recent'],
    [7, false, 'recent'],
    [8, false, 'older'],
    [15, false, 'older'],
    [16, false, 'oldest'],
    [59, false, 'oldest'],
    [0, true, 'heartbeat'],
    [3, true, 'heartbeat'],
    [9, true, 'older'],
    [20, true, 'oldest'],
  ])('row index %i (heartbeat %s) is drawn in the %s shade', (index, heartbeat, shade) => {
    expect(thoughtShade(index, heartbeat)).toBe(shade);
  });

  it.each([
    ['spinning', 'spark'],
    ['bad', 'alert'],
    ['ok', 'check'],
    ['unknown-key', 'eye'],
    ['constructor', 'eye'],
  ])('icon key %s draws the %s glyph', (key, glyph) => {
    expect(thoughtGlyph(key).glyph).toBe(glyph);
  });
});
