import { expect, test } from '@playwright/test';
import { emit, fakeCalls, shot, waitForListener, withFakeBridge } from './helpers';
import { machineCheck, network } from './fixtures';

test('the welcome screen opens the sign-in page and shows sign-in errors', async ({ page }) => {
  await withFakeBridge(page);
  await page.goto('/');
  await expect(page.getByRole('heading', { name: 'NORVA' })).toBeVisible();
  await shot(page, 'welcome');

  await page.getByRole('button', { name: 'Sign in' }).click();
  await expect(page.getByText('Waiting for your browser…')).toBeVisible();
  // The page opens the link once the bridge's URL chunk has loaded, so wait for it.
  await expect.poll(() => page.evaluate(() => (window as any).__fake.opened)).toEqual(['https://api.norva.example/signin?from=desktop']);
  await shot(page, 'welcome-waiting');

  await waitForListener(page, 'sentrel:auth-error');
  await emit(page, 'sentrel:auth-error', { reason: '' });
  await expect(page.getByRole('alert')).toHaveText("We couldn't complete sign-in.");
  await emit(page, 'sentrel:auth-error', { reason: 'That sign-in link has expired.' });
  await expect(page.getByRole('alert')).toHaveText('That sign-in link has expired.');
  await shot(page, 'welcome-error');

  await page.getByRole('button', { name: 'Create an account' }).click();
  await expect.poll(() => page.evaluate(() => (window as any).__fake.opened)).toContain('https://api.norva.example/signup?from=desktop');
});

test('onboarding runs from the welcome screen to "Enter NORVA"', async ({ page }) => {
  await withFakeBridge(page, {
    permissions: { notifications: 'granted', screen: 'prompt', accessibility: 'granted' },
    responses: { machine_check: machineCheck, sentrel_network_scan: network, sentrel_get_network: network },
  });
  // The page's clock is ours, so the reveal delay below is measured in page time, not in
  // whatever a loaded machine leaves between two checks.
  await page.clock.install();
  await page.goto('/');
  await page.getByRole('button', { name: 'Continue in trial mode' }).click();
  await expect(page.getByRole('heading', { name: 'Meet your agent' })).toBeVisible();
  await shot(page, 'onboarding-welcome');
  await page.getByRole('button', { name: 'Get started' }).click();

  // Notifications are always granted, so the step offers "Next" at once.
  await expect(page.getByRole('heading', { name: 'Notifications' })).toBeVisible();
  await page.getByRole('button', { name: 'Next' }).click();

  await expect(page.getByRole('heading', { name: 'Screen Recording' })).toBeVisible();
  await shot(page, 'onboarding-screen');
  await page.getByRole('button', { name: 'Allow Screen Recording' }).click();
  await expect.poll(() => fakeCalls(page, 'sentrel_open_system_settings')).toEqual([
    { cmd: 'sentrel_open_system_settings', args: { pane: 'Privacy_ScreenCapture' } },
  ]);
  await expect(page.getByRole('heading', { name: 'Screen Recording' })).toBeVisible();
  await page.getByRole('button', { name: 'Skip for now' }).click();

  await expect(page.getByRole('heading', { name: 'Accessibility' })).toBeVisible();
  await shot(page, 'onboarding-accessibility-granted');
  const pausedAt = await page.evaluate(() => Date.now() + 1000);
  await page.clock.pauseAt(pausedAt);
  await page.getByRole('button', { name: 'Finish setup' }).click();

  const enter = page.getByRole('button', { name: 'Enter NORVA' });
  await expect(enter).toBeVisible();
  // The scans answer on the next timer turn; "Enter NORVA" waits 900 ms after that.
  await page.clock.runFor(1);
  await expect(enter).toBeDisabled();
  await page.clock.runFor(850);
  await expect(enter).toBeDisabled();
  await page.clock.runFor(100);
  await expect(enter).toBeEnabled();
  await expect(page.locator('.reveal-value').nth(0)).toHaveText('85/100');
  await expect(page.locator('.reveal-value').nth(1)).toHaveText('2');
  await expect(page.locator('.reveal-value').nth(2)).toHaveText('3');
  await shot(page, 'onboarding-reveal');
  await page.clock.resume();
  await enter.click();

  await expect(page.getByRole('heading', { name: 'Protection is off' })).toBeVisible();
  await expect(page.locator('.hero-grade')).toContainText('B');
  expect(await page.evaluate(() => localStorage.getItem('norva-sentrel-onboarded'))).toBe('1');
});

test('a granted Screen Recording step goes on without a restart, which X11 never needs', async ({ page }) => {
  await withFakeBridge(page, { permissions: { notifications: 'granted', screen: 'granted' } });
  await page.addInitScript(() => localStorage.setItem('norva-sentrel-trial-continued', '1'));
  await page.goto('/');
  await page.getByRole('button', { name: 'Get started' }).click();
  await page.getByRole('button', { name: 'Next' }).click();
  await expect(page.getByRole('heading', { name: 'Screen Recording' })).toBeVisible();
  await shot(page, 'onboarding-screen-granted');
  await expect(page.getByText(/restart/i)).toHaveCount(0);
  await page.getByRole('button', { name: 'Next' }).click();
  await expect(page.getByRole('heading', { name: 'Accessibility' })).toBeVisible();
  await expect(page.getByText("Used only to label what you're looking at — never to control your computer.")).toBeVisible();
});
