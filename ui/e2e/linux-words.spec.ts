import { expect, test, type Page } from '@playwright/test';
import { shot, skipFirstRun, withFakeBridge } from './helpers';
import { network } from './fixtures';

/** The words of a macOS desktop that a Linux build must not show. */
async function expectNoMacWords(page: Page) {
  const text = await page.evaluate(() => document.body.innerText);
  expect(text).not.toMatch(/[⌘⇧]|\bMac\b/);
}

test('the welcome screen names the computer, not a Mac', async ({ page }) => {
  await withFakeBridge(page);
  await page.goto('/');
  await expect(page.getByText(/Your AI cybersecurity agent for this computer\. Sign in with your/)).toBeVisible();
  await expectNoMacWords(page);
});

test('the dashboard writes the shortcuts as the Linux desktop does', async ({ page }) => {
  await withFakeBridge(page, { responses: { sentrel_get_network: null, sentrel_network_scan: network } });
  await skipFirstRun(page);
  await page.goto('/');
  await expect(page.getByRole('button', { name: /Is this real\?/ })).toContainText('Ctrl+Shift+G');
  await expect(page.getByRole('button', { name: /Quick ask/ })).toContainText('Ctrl+Shift+Space');
  await expectNoMacWords(page);
  await shot(page, 'home-linux-words');

  await page.getByRole('button', { name: 'Network', exact: true }).click();
  await expect(page.getByText(/and what your computer is exposing\./)).toBeVisible();
  await expectNoMacWords(page);

  await page.evaluate(() => (window as any).__norva_navigate?.('settings'));
  const dialog = page.getByRole('dialog');
  for (const tab of ['Protection', 'Permissions', 'Privacy']) {
    await dialog.getByRole('button', { name: tab, exact: true }).click();
    await expectNoMacWords(page);
  }
  await dialog.getByRole('button', { name: 'Permissions', exact: true }).click();
  await expect(dialog.getByText(/restart/i)).toHaveCount(0);
});
