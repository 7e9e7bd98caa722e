import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toastActions, useToastStore } from './toastStore';

const messages = () => useToastStore.getState().toasts.map((t) => t.message);

describe('ToastStore', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('removes each toast 3000 ms after it was pushed, also when newer ones arrive', () => {
    toastActions.info('first');
    vi.advanceTimersByTime(2000);
    toastActions.success('second');
    vi.advanceTimersByTime(999);
    expect(messages()).toEqual(['first', 'second']);
    vi.advanceTimersByTime(1);
    expect(messages()).toEqual(['second']);
    vi.advanceTimersByTime(2000);
    expect(messages()).toEqual([]);
  });

  it('dismiss removes a toast at once and its timer later finds nothing to remove', () => {
    const id = toastActions.error('boom');
    toastActions.info('stays');
    useToastStore.getState().dismiss(id);
    expect(messages()).toEqual(['stays']);
    vi.advanceTimersByTime(3000);
    expect(messages()).toEqual([]);
  });

  it('gives each toast its variant (info by default) and a fresh "t-" id', () => {
    vi.setSystemTime(1_700_000_000_123);
    useToastStore.getState().push('plain');
    toastActions.success('ok');
    toastActions.error('bad');
    const toasts = useToastStore.getState().toasts;
    expect(toasts.map((t) => t.variant)).toEqual(['info', 'success', 'error']);
    for (const t of toasts) expect(t.id).toMatch(/^t-1700000000123-[0-9a-z]{6}$/);
    expect(new Set(toasts.map((t) => t.id)).size).toBe(3);
  });
});
