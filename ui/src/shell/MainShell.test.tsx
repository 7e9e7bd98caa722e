import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { installTestBridge, settle } from '../test/fakeBridge';
import { alert } from '../test/records';
import { useUiStore } from '../state/uiStore';
import { MainShell } from './MainShell';
import { ONBOARDED_FLAG, TRIAL_CONTINUED_FLAG } from './flags';

const signedIn = { signed_in: true, email: 'ada@example.com', name: 'Ada Lovelace' };
const signedOut = { signed_in: false, email: '', name: '' };
const dashboardShown = () => screen.queryByRole('navigation', { name: 'Modules' }) !== null;
const welcomeShown = () => screen.queryByRole('button', { name: 'Continue in trial mode' }) !== null;

async function renderShell(responses: Record<string, unknown> = {}) {
  const fake = installTestBridge({ responses: { sentrel_get_auth: signedOut, ...responses } });
  const view = render(<MainShell />);
  await act(settle);
  return { fake, ...view };
}

describe('MainShell gates', () => {
  it('shows the welcome screen to a new user, and continuing sets the trial flag', async () => {
    await renderShell();
    expect(welcomeShown()).toBe(true);
    await userEvent.click(screen.getByRole('button', { name: 'Continue in trial mode' }));
    expect(localStorage.getItem(TRIAL_CONTINUED_FLAG)).toBe('1');
    expect(welcomeShown()).toBe(false);
    expect(dashboardShown()).toBe(false);
  });

  it('moves on at once when a sign-in is reported, and back on sign-out without the trial flag', async () => {
    localStorage.setItem(ONBOARDED_FLAG, '1');
    const { fake } = await renderShell();
    expect(welcomeShown()).toBe(true);
    act(() => fake.emit('sentrel:auth-changed', signedIn));
    expect(dashboardShown()).toBe(true);
    act(() => fake.emit('sentrel:auth-changed', signedOut));
    expect(welcomeShown()).toBe(true);
  });

  it('keeps a trial user on the dashboard after a sign-out', async () => {
    localStorage.setItem(ONBOARDED_FLAG, '1');
    localStorage.setItem(TRIAL_CONTINUED_FLAG, 'yes');
    const { fake } = await renderShell({ sentrel_get_auth: signedIn });
    act(() => fake.emit('sentrel:auth-changed', signedOut));
    expect(dashboardShown()).toBe(true);
  });
});

describe('MainShell dashboard', () => {
  it('installs the navigation hook while shown and removes it afterwards', async () => {
    localStorage.setItem(ONBOARDED_FLAG, '1');
    localStorage.setItem(TRIAL_CONTINUED_FLAG, '1');
    const { unmount } = await renderShell();
    act(() => window.__norva_navigate?.('settings'));
    expect(useUiStore.getState().settingsOpen).toBe(true);
    unmount();
    expect(window.__norva_navigate).toBeUndefined();
  });

  it('shows an active Home while the sidebar still reads the last protection state', async () => {
    localStorage.setItem(ONBOARDED_FLAG, '1');
    localStorage.setItem(TRIAL_CONTINUED_FLAG, '1');
    await renderShell({
      sentrel_status: { active: true, interval_ms: 8000, frames_captured: 4, alerts_count: 0, badge: 'amber', started_at: Date.now(), signed_in: false },
      sentrel_get_alerts: [alert('a', { verdict: 'danger' }), alert('b', { verdict: 'safe' }), alert('c', { verdict: 'suspicious' })],
    });
    expect(screen.getByRole('heading', { name: 'Watching something…' })).toBeTruthy();
    expect(document.querySelector('.sidebar-status')?.textContent).toBe('Protection is off');
    // Two of the three stored alerts are not safe.
    expect(document.querySelector('.nav-count')?.textContent).toBe('2');
  });
});
