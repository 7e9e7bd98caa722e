import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useUiStore } from '../state/uiStore';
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
