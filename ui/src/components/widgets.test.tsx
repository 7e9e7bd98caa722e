import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CountUp, countUpValue } from './CountUp';
import { GradeBadge } from './GradeBadge';
import { Icon } from './Icon';
import { GLYPHS } from './glyphs';
import { ToggleRow } from './ToggleRow';

describe('CountUp', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance'] }));
  afterEach(() => vi.useRealTimers());

  it.each([
    [0, 100, 0, 0],
    [0, 100, 0.5, 88],
    [0, 100, 1, 100],
    [12, 3, 1, 3],
    [12, 3, 2, 3],
    [12, 3, -1, 12],
  ])('from %i to %i at t=%f shows %i', (from, to, t, shown) => {
    expect(countUpValue(from, to, t)).toBe(shown);
  });

  it('counts up to a value, then down from where it stopped to the next', () => {
    const { rerender, container } = render(<CountUp value={12} duration={700} />);
    act(() => vi.advanceTimersByTime(350));
    const midway = Number(container.textContent);
    expect(midway).toBeGreaterThan(0);
    expect(midway).toBeLessThan(12);
    act(() => vi.advanceTimersByTime(400));
    expect(container.textContent).toBe('12');

    rerender(<CountUp value={3} duration={700} />);
    act(() => vi.advanceTimersByTime(100));
    const falling = Number(container.textContent);
    expect(falling).toBeLessThan(12);
    expect(falling).toBeGreaterThan(3);
    act(() => vi.advanceTimersByTime(700));
    expect(container.textContent).toBe('3');
  });

  it('jumps straight to the exact value when reduced motion is asked for', () => {
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query.includes('reduce') }));
    const { container } = render(<CountUp value={41} />);
    expect(container.textContent).toBe('41');
    vi.unstubAllGlobals();
  });
});

describe('GradeBadge', () => {
  it.each([
    ['b', 'B', 'grade-safe'],
    ['A+', 'A', 'grade-safe'],
    ['c', 'C', 'grade-warn'],
    ['D', 'D', 'grade-warn'],
    ['F', 'F', 'grade-crisis'],
    ['E', 'E', 'grade-neutral'],
    ['?', '?', 'grade-neutral'],
    ['', '?', 'grade-neutral'],
    [null, '?', 'grade-neutral'],
  ])('grade %j shows %s in %s', (grade, letter, toneClass) => {
    render(<GradeBadge grade={grade} />);
    const badge = screen.getByRole('img');
    expect(badge.textContent).toBe(letter);
    expect(badge.className).toContain(toneClass);
  });
});

describe('Icon', () => {
  it('draws all 27 glyphs as hidden outline SVGs', () => {
    expect(Object.keys(GLYPHS)).toHaveLength(27);
    for (const name of Object.keys(GLYPHS) as Array<keyof typeof GLYPHS>) {
      const { container, unmount } = render(<Icon name={name} />);
      const svg = container.querySelector('svg')!;
      expect(svg.getAttribute('aria-hidden')).toBe('true');
      expect(svg.getAttribute('fill')).toBe('none');
      expect(svg.querySelectorAll('path').length).toBeGreaterThan(0);
      unmount();
    }
  });
});

describe('ToggleRow', () => {
  it('is a switch named by its label that reports its state', async () => {
    const onToggle = vi.fn();
    const { rerender } = render(<ToggleRow label="Voice alerts" on={false} onToggle={onToggle} />);
    const toggle = screen.getByRole('switch', { name: 'Voice alerts' });
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    await userEvent.click(toggle);
    expect(onToggle).toHaveBeenCalledTimes(1);
    rerender(<ToggleRow label="Voice alerts" on onToggle={onToggle} />);
    expect(toggle.getAttribute('aria-checked')).toBe('true');
  });
});
