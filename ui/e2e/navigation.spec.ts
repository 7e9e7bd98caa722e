import { expect, test } from '@playwright/test';
import { signedInAuth } from './fixtures';
import { withFakeBridge } from './helpers';

// What the tray's Settings item runs in the dashboard's page.
const traySettings = "window.__norva_navigate && window.__norva_navigate('settings')";

test('a tray request while the welcome screen is shown is dropped, not kept for later', async ({ page }) => {
  await withFakeBridge(page);
  await page.addInitScript(() => localStorage.setItem('norva-sentrel-onboarded', '1'));
  await page.goto('/');
  await expect(page.getByRole('button', { name: 'Continue in trial mode' })).toBeVisible();
  await page.evaluate(traySettings);
  await expect(page.getByRole('dialog')).toHaveCount(0);

  await page.getByRole('button', { name: 'Continue in trial mode' }).click();
  await expect(page.getByRole('heading', { name: 'Protection is off' })).toBeVisible();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  // Once the dashboard is shown, the tray reaches it.
  await page.evaluate(traySettings);
  await expect(page.getByRole('dialog')).toBeVisible();
});

test('the Settings dialog does not outlive a sign-out back to the welcome screen', async ({ page }) => {
  await withFakeBridge(page, { auth: signedInAuth });
  await page.addInitScript(() => localStorage.setItem('norva-sentrel-onboarded', '1'));
  await page.goto('/');
  await expect(page.getByRole('heading', { name: 'Protection is off' })).toBeVisible();
  await page.evaluate(traySettings);
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Account' }).click();
  await dialog.getByRole('button', { name: 'Sign out' }).click();

  await page.getByRole('button', { name: 'Continue in trial mode' }).click();
  await expect(page.getByRole('heading', { name: 'Protection is off' })).toBeVisible();
  await expect(page.getByRole('dialog')).toHaveCount(0);
});
