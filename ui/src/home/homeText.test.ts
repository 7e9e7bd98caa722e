import { describe, expect, it } from 'vitest';
import { greeting, underGuardText } from './homeText';

const NOW = 1_700_000_000_000;
const MIN = 60_000;

describe('underGuardText', () => {
  it.each([
    [null, '—'],
    [NOW, '0m'],
    [NOW + 5 * MIN, '0m'],
    [NOW - 59 * MIN - 59_000, '59m'],
    [NOW - 60 * MIN, '1h 0m'],
    [NOW - 90 * MIN, '1h 30m'],
    [NOW - (26 * 60 + 5) * MIN, '26h 5m'],
  ])('started at %s shows %j', (startedAt, expected) => {
    expect(underGuardText(startedAt, NOW)).toBe(expected);
  });
});

describe('greeting', () => {
  it.each([
    [0, '', 'Morning.'],
    [11, 'Ada Lovelace', 'Morning, Ada.'],
    [12, 'Grace', 'Afternoon, Grace.'],
    [17, '  Linus  Torvalds ', 'Afternoon, Linus.'],
    [18, '', 'Evening.'],
    [23, 'Ken', 'Evening, Ken.'],
  ])('hour %i with name %j', (hour, name, expected) => {
    expect(greeting(hour, name)).toBe(expected);
  });
});
