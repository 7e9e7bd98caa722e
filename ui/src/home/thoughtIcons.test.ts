import { describe, expect, it } from 'vitest';
import { thoughtGlyph, thoughtOpacity } from './thoughtIcons';

describe('thought rows', () => {
  it.each([
    [0, false, 1],
    [1, false, 0.78],
    [7, false, 0.78],
    [8, false, 0.55],
    [15, false, 0.55],
    [16, false, 0.35],
    [59, false, 0.35],
    [0, true, 0.62],
    [3, true, 0.62],
    [20, true, 0.35],
  ])('row index %i (heartbeat %s) is drawn at %f', (index, heartbeat, opacity) => {
    expect(thoughtOpacity(index, heartbeat)).toBe(opacity);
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
