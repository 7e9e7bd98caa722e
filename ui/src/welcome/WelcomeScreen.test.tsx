import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { installTestBridge, settle } from '../test/fakeBridge';
import { useUiStore } from '../state/uiStore';
import { authErrorText, WelcomeScreen } from './WelcomeScreen';

describe('WelcomeScreen', () => {
  it.each([
    [{ reason: 'Link expired' }, 'Link expired'],
    [{ reason: '' }, "We couldn't complete sign-in."],
    [null, "We couldn't complete sign-in."],
  ])('an auth error %j reads %j', (payload, text) => {
    expect(authErrorText(payload)).toBe(text);
  });

  it('waits for the browser after opening the sign-in page, and shows a later error', async () => {
    const fake = installTestBridge({ responses: { sentrel_get_auth: { signed_in: false, email: '', name: '' } } });
    act(() => useUiStore.getState().setSettings({ ...useUiStore.getState().settings, proxy_url: 'https://api.norva.example///' }));
    render(<WelcomeScreen onContinue={vi.fn()} />);
    await act(settle);
    await userEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(screen.getByText('Waiting for your browser…')).toBeTruthy();
    await act(settle);
    expect(fake.opened).toEqual(['https://api.norva.example/signin?from=desktop']);

    act(() => fake.emit('sentrel:auth-error', { reason: 'Account mismatch' }));
    expect(screen.getByRole('alert').textContent).toBe('Account mismatch');
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeTruthy();
  });
});
