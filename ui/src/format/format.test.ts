import { describe, expect, it } from 'vitest';
import { categoryText, percentText, relativeTime } from './format';

const NOW = 1_700_000_000_000;

describe('relativeTime', () => {
  it.each([
    [undefined, ''],
    [0, ''],
    [NOW + 60_000, 'just now'],
    [NOW, 'just now'],
    [NOW - 3999, 'just now'],
    [NOW - 4000, '4s ago'],
    [NOW - 59_999, '59s ago'],
    [NOW - 60_000, '1m ago'],
    [NOW - 3_599_999, '59m ago'],
    [NOW - 3_600_000, '1h ago'],
    [NOW - 86_399_999, '23h ago'],
    [NOW - 86_400_000, '1d ago'],
    [NOW - 10 * 86_400_000 - 5, '10d ago'],
  ])('%s gives %j', (ms, expected) => {
    expect(relativeTime(ms, NOW)).toBe(expected);
  });
});

describe('categoryText', () => {
  it.each([
    [undefined, 'no threat'],
    ['', 'no threat'],
    ['none', 'no threat'],
    ['tech_support_scam', 'tech support scam'],
    ['phishing', 'phishing'],
    ['__a', '  a'],
  ])('%j gives %j', (category, expected) => {
    expect(categoryText(category)).toBe(expected);
  });
});

describe('percentText', () => {
  it.each([
    [0.934, '93%'],
    [0.935, '94%'],
    [1, '100%'],
    [1.7, '100%'],
    [-0.2, '0%'],
    [0, '0%'],
    [null, '0%'],
  ])('%s gives %j', (confidence, expected) => {
    expect(percentText(confidence)).toBe(expected);
  });
});
