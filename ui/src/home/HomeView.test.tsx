import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useUiStore } from '../state/uiStore';
import { thought, verdict } from '../test/records';
import { HomeView } from './HomeView';

const greetingText = () => screen.getByText(/^(Morning|Afternoon|Evening)/).textContent;
const signIn = (name: string) => act(() => useUiStore.getState().setAuth({ signed_in: name !== '', email: '', name }));

describe('Home greeting', () => {
  afterEach(() => vi.useRealTimers());

  it('greets by name once the account answers, keeping the time of day it was first drawn at', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 11, 17, 11, 59));
    render(<HomeView />);
    expect(greetingText()).toBe('Morning.');

    vi.setSystemTime(new Date(2026, 11, 17, 12, 1));
    signIn('Ada Lovelace');
    expect(greetingText()).toBe('Morning, Ada.');
    signIn('');
    expect(greetingText()).toBe('Morning.');
  });
});

describe('Home as thoughts arrive', () => {
  afterEach(() => vi.useRealTimers());

  // Every new thought is drawn again by the web view, several times a check, all day: it
  // may change the trail's rows whose place changed, and nothing else on the page.
  it('changes only the new row and the rows whose place changed', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const start = new Date(2026, 11, 17, 10, 0, 0).getTime();
    vi.setSystemTime(start);
    const older = Array.from({ length: 10 }, (_, i) => thought(`t${i}`, { ts: start - 600_000 }));
    act(() => {
      useUiStore.getState().setThoughts(older);
      useUiStore.getState().setLatestVerdict(verdict({ ts: start - 20_000 }));
    });
    const { container } = render(<HomeView />);
    expect(screen.getByText(/20s ago/)).toBeTruthy();
    const rows = [...container.querySelectorAll('.trail-row')];

    const changed = new Set<Node>();
    const observer = new MutationObserver((records) => records.forEach((r) => changed.add(r.target)));
    observer.observe(container, { subtree: true, childList: true, attributes: true, characterData: true });
    vi.setSystemTime(start + 2_000);
    act(() => useUiStore.getState().pushThought(thought('new', { ts: start + 2_000 })));
    observer.takeRecords().forEach((r) => changed.add(r.target));
    observer.disconnect();

    const trail = container.querySelector('.trail')!;
    const outside = [...changed].filter((node) => !trail.contains(node));
    expect(outside, 'changed outside the trail').toEqual([]);
    const changedRows = rows.filter((row) => [...changed].some((node) => row.contains(node)));
    // The former first row stops being fresh; the eighth moves to where rows grow fainter.
    expect(changedRows).toEqual([rows[0], rows[7]]);
  });

  it('draws nothing while its window is hidden, not even the clock, and catches up once shown', () => {
    vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'] });
    const start = new Date(2026, 11, 17, 10, 0, 0).getTime();
    vi.setSystemTime(start);
    const setVisibility = (state: DocumentVisibilityState) =>
      act(() => {
        Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      });
    act(() => useUiStore.getState().setThoughts([thought('t0', { text: 'first', ts: start })]));
    const { container } = render(<HomeView />);
    const changes: MutationRecord[] = [];
    const observer = new MutationObserver((records) => changes.push(...records));
    observer.observe(container, { subtree: true, childList: true, attributes: true, characterData: true });

    setVisibility('hidden');
    try {
      act(() => {
        useUiStore.getState().pushThought(thought('t1', { text: 'second', ts: start }));
        useUiStore.getState().setLatestVerdict(verdict({ ts: start }));
      });
      act(() => vi.advanceTimersByTime(120_000));
      changes.push(...observer.takeRecords());
      expect(changes, 'changed while hidden').toEqual([]);
      expect(useUiStore.getState().thoughts).toHaveLength(2);
    } finally {
      setVisibility('visible');
    }
    expect(screen.getByText('second')).toBeTruthy();
    expect(container.querySelectorAll('.trail-row')).toHaveLength(2);
    expect([...container.querySelectorAll('.trail-time')].map((t) => t.textContent)).toEqual(['2m ago', '2m ago']);
    observer.disconnect();
  });
});
