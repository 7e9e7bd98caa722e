import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { defaultSettings } from '../defaults';
import { installTestBridge, settle, type Responses } from '../test/fakeBridge';
import { useToastStore } from '../state/toastStore';
import { useUiStore } from '../state/uiStore';
import type { SentrelSettings } from '../types';
import { SettingsDialog } from './SettingsDialog';
import { resetSettings, sliderValue, wholeSeconds } from './settingsModel';

const stored: SentrelSettings = {
  ...defaultSettings,
  interval_ms: 60_000,
  persona: 'senior',
  proxy_url: 'https://eu.api.norva.example/',
  openrouter_key: 'sk-or-v1-secret',
};

describe('settings model', () => {
  it.each([
    [2000, 3000],
    [3000, 3000],
    [12_000, 12_000],
    [30_000, 30_000],
    [120_000, 30_000],
  ])('an interval of %i ms puts the slider at %i', (interval, slider) => {
    expect(sliderValue(interval)).toBe(slider);
  });

  it.each([
    [8000, '8s'],
    [2500, '2s'],
    [120_000, '120s'],
  ])('%i ms reads %s', (ms, text) => {
    expect(wholeSeconds(ms)).toBe(text);
  });

  it('reset keeps the service address and clears the key', () => {
    expect(resetSettings(stored)).toEqual({ ...defaultSettings, proxy_url: 'https://eu.api.norva.example/' });
  });
});

async function openDialog(responses: Responses) {
  const fake = installTestBridge({ responses });
  render(<SettingsDialog />);
  act(() => useUiStore.getState().openSettings());
  await act(settle);
  return fake;
}

describe('SettingsDialog', () => {
  it('loads the stored settings into the store and the working copy when it opens', async () => {
    await openDialog({ sentrel_get_settings: stored });
    expect(useUiStore.getState().settings).toEqual(stored);
    expect(screen.getByText('Screen a frame every 60s')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Senior' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('drops unsaved changes on close and starts from the store at the next opening', async () => {
    await openDialog({ sentrel_get_settings: stored });
    await userEvent.click(screen.getByRole('button', { name: 'Crypto' }));
    expect(screen.getByRole('button', { name: 'Crypto' }).getAttribute('aria-pressed')).toBe('true');
    await userEvent.keyboard('{Escape}');
    expect(useUiStore.getState().settingsOpen).toBe(false);
    act(() => useUiStore.getState().openSettings());
    expect(screen.getByRole('button', { name: 'Senior' }).getAttribute('aria-pressed')).toBe('true');
    await act(settle);
  });

  it('saves the working copy and shows what the back end stored', async () => {
    const fake = await openDialog({
      sentrel_get_settings: stored,
      sentrel_set_settings: (args) => ({ ...(args?.settings as SentrelSettings), interval_ms: 3000, persona: 'enterprise' }),
    });
    fireEvent.change(screen.getByRole('slider'), { target: { value: '3000' } });
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await act(settle);
    expect(fake.calls.find((c) => c.cmd === 'sentrel_set_settings')?.args).toEqual({ settings: { ...stored, interval_ms: 3000 } });
    expect(useUiStore.getState().settings.persona).toBe('enterprise');
    expect(screen.getByRole('button', { name: 'Enterprise' }).getAttribute('aria-pressed')).toBe('true');
    expect(useToastStore.getState().toasts.map((t) => t.message)).toEqual(['Settings saved']);
  });

  it('a failed save says so, keeps the edits for another try and leaves the store as stored', async () => {
    await openDialog({ sentrel_get_settings: stored });
    await userEvent.click(screen.getByRole('button', { name: 'High' }));
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await act(settle);
    expect(useUiStore.getState().settings).toEqual(stored);
    expect(screen.getByRole('button', { name: 'High' }).getAttribute('aria-pressed')).toBe('true');
    expect(useToastStore.getState().toasts.map((t) => [t.variant, t.message])).toEqual([['error', 'Settings not saved']]);
    expect((screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('Reset saves the defaults with the stored service address', async () => {
    const fake = await openDialog({ sentrel_get_settings: stored, sentrel_set_settings: (args) => args?.settings });
    await userEvent.click(screen.getByRole('button', { name: 'Reset' }));
    await act(settle);
    expect(fake.calls.find((c) => c.cmd === 'sentrel_set_settings')?.args).toEqual({
      settings: { ...defaultSettings, proxy_url: 'https://eu.api.norva.example/' },
    });
    expect(screen.getByText('Screen a frame every 8s')).toBeTruthy();
  });

  it('shows a privacy receipt of at most 40 rows', async () => {
    const rows = Array.from({ length: 250 }, (_, i) => ({ ts: 1000 + i, endpoint: 'e', bytes: 2048, model: 'm', suppressed: false, reason: '' }));
    await openDialog({ sentrel_get_settings: stored, sentrel_get_egress_log: rows });
    await userEvent.click(screen.getByRole('button', { name: 'Privacy' }));
    await act(settle);
    expect(document.querySelectorAll('.receipt-row')).toHaveLength(40);
    expect(document.querySelector('.receipt-sub')?.textContent).toBe('m · 2 KB');
  });
});
