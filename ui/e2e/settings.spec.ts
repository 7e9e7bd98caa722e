import { expect, test } from '@playwright/test';
import { fakeCalls, shot, skipFirstRun, toast, withFakeBridge } from './helpers';
import { egressLog, signedInAuth, storedSettings } from './fixtures';

test.beforeEach(async ({ page }) => {
  await skipFirstRun(page);
});

test('the Settings dialog saves the working copy and shows the normalised answer', async ({ page }) => {
  await withFakeBridge(page, {
    responses: {
      sentrel_get_settings: storedSettings,
      // The back end answers what it stored: an unknown persona becomes "enterprise".
      sentrel_set_settings: { ...storedSettings, sensitivity: 'low', persona: 'enterprise', voice_alerts: false, interval_ms: 12000 },
    },
  });
  await page.goto('/');
  await page.getByRole('button', { name: 'Trial mode' }).click();
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await expect(dialog).toBeVisible();
  // A stored interval above the slider's range shows its true value in the hint.
  await expect(dialog.getByText('Screen a frame every 60s')).toBeVisible();
  await expect(dialog.getByRole('slider')).toHaveValue('30000');
  await expect(dialog.getByRole('button', { name: 'Crypto' })).toHaveAttribute('aria-pressed', 'true');
  await shot(page, 'settings-general');

  await dialog.getByRole('slider').fill('12000');
  await dialog.getByRole('button', { name: 'Low' }).click();
  await dialog.getByRole('button', { name: 'Protection', exact: true }).click();
  const voice = dialog.getByRole('switch', { name: 'Voice alerts' });
  await expect(voice).toHaveAttribute('aria-checked', 'true');
  await voice.click();
  await expect(voice).toHaveAttribute('aria-checked', 'false');
  await shot(page, 'settings-protection');
  await dialog.getByRole('button', { name: 'Save' }).click();

  await expect(toast(page)).toHaveText('Settings saved');
  const saved = (await fakeCalls(page, 'sentrel_set_settings'))[0].args as { settings: Record<string, unknown> };
  expect(saved.settings).toEqual({ ...storedSettings, interval_ms: 12000, sensitivity: 'low', voice_alerts: false });
  await dialog.getByRole('button', { name: 'General' }).click();
  await expect(dialog.getByRole('button', { name: 'Enterprise' })).toHaveAttribute('aria-pressed', 'true');

  // The stored interval is what the Home page now starts with.
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await page.getByRole('button', { name: 'Turn protection on' }).click();
  await expect.poll(() => fakeCalls(page, 'sentrel_start')).toEqual([{ cmd: 'sentrel_start', args: { interval_ms: 12000 } }]);
});

test('the saved interval applies from the first start, without opening Settings', async ({ page }) => {
  await withFakeBridge(page, { responses: { sentrel_get_settings: storedSettings } });
  await page.goto('/');
  await expect.poll(() => fakeCalls(page, 'sentrel_get_settings')).toHaveLength(1);
  await page.getByRole('button', { name: 'Turn protection on' }).click();
  await expect.poll(() => fakeCalls(page, 'sentrel_start')).toEqual([{ cmd: 'sentrel_start', args: { interval_ms: 60000 } }]);
});

test('Reset keeps the service address and clears the key; the dialog traps focus', async ({ page }) => {
  await withFakeBridge(page, { responses: { sentrel_get_settings: storedSettings } });
  await page.goto('/');
  await page.evaluate(() => (window as any).__norva_navigate('settings'));
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await expect(dialog.getByText('Screen a frame every 60s')).toBeVisible();

  for (let i = 0; i < 14; i++) await page.keyboard.press('Tab');
  expect(await dialog.evaluate((el) => el.contains(document.activeElement))).toBe(true);
  for (let i = 0; i < 5; i++) await page.keyboard.press('Shift+Tab');
  expect(await dialog.evaluate((el) => el.contains(document.activeElement))).toBe(true);

  // A save that fails is not reported as saved, and the dialog keeps what it showed.
  await page.evaluate(() => (window as any).__fake.reject('sentrel_set_settings', 'save settings: disk full'));
  await dialog.getByRole('button', { name: 'Reset' }).click();
  await expect(toast(page)).toHaveText('Settings not saved');
  await expect(dialog.getByText('Screen a frame every 60s')).toBeVisible();

  const defaults = { ...storedSettings, proxy_url: 'https://eu.api.norva.example', openrouter_key: '', interval_ms: 8000 };
  await page.evaluate((answer) => (window as any).__fake.respond('sentrel_set_settings', answer), {
    ...defaults,
    sensitivity: 'balanced',
    persona: 'enterprise',
    clipboard_guard: true,
  });
  await dialog.getByRole('button', { name: 'Reset' }).click();
  await expect(toast(page).last()).toHaveText('Settings saved');
  const calls = await fakeCalls(page, 'sentrel_set_settings');
  expect(calls).toHaveLength(2);
  for (const call of calls) {
    expect((call.args as { settings: Record<string, unknown> }).settings).toMatchObject({
      proxy_url: 'https://eu.api.norva.example',
      openrouter_key: '',
      interval_ms: 8000,
      persona: 'enterprise',
    });
  }
  await expect(dialog.getByText('Screen a frame every 8s')).toBeVisible();

  // A click inside the card keeps it open; one on the dimmed layer closes it.
  await dialog.getByRole('heading', { name: 'Settings' }).click();
  await expect(dialog).toBeVisible();
  await page.mouse.click(5, 450);
  await expect(dialog).toHaveCount(0);
});

test('permissions, privacy receipt and account tabs', async ({ page }) => {
  await withFakeBridge(page, {
    auth: signedInAuth,
    responses: {
      sentrel_check_permission: 'prompt',
      sentrel_request_permission: 'prompt',
      sentrel_open_system_settings: null,
      sentrel_get_egress_log: egressLog,
    },
  });
  await page.goto('/');
  await page.evaluate(() => (window as any).__norva_navigate('settings'));
  const dialog = page.getByRole('dialog', { name: 'Settings' });

  await dialog.getByRole('button', { name: 'Permissions' }).click();
  await expect(dialog.getByText('not granted')).toHaveCount(3);
  await shot(page, 'settings-permissions');
  await dialog.getByRole('button', { name: 'Allow Accessibility' }).click();
  await expect.poll(() => fakeCalls(page, 'sentrel_open_system_settings')).toEqual([
    { cmd: 'sentrel_open_system_settings', args: { pane: 'Privacy_Accessibility' } },
  ]);
  await expect.poll(async () => (await fakeCalls(page, 'sentrel_check_permission')).length).toBe(6);

  await dialog.getByRole('button', { name: 'Privacy' }).click();
  await expect(dialog.locator('.receipt-row')).toHaveCount(40);
  await expect(dialog.locator('.receipt-row').first()).toContainText('password manager in front');
  await expect(dialog.locator('.receipt-row').nth(1)).toContainText('qwen/qwen3-vl-8b-instruct · 179 KB');
  await shot(page, 'settings-privacy');

  await dialog.getByRole('button', { name: 'Account' }).click();
  await expect(dialog.getByText('ada@example.com')).toBeVisible();
  await shot(page, 'settings-account');
  await dialog.getByRole('button', { name: 'Sign out' }).click();
  await expect(dialog.getByText('Trial mode')).toBeVisible();
  await expect(dialog.getByText('Sign in with your norva.example account for full cloud protection.')).toBeVisible();

  // The selected tab survives closing and reopening.
  await dialog.getByRole('button', { name: 'Close' }).click();
  await page.evaluate(() => (window as any).__norva_navigate('settings'));
  await expect(dialog.getByText('Trial mode')).toBeVisible();
});
