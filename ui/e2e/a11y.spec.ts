import { expect, test, type Page } from '@playwright/test';
import { axeFindings, isSerious } from './axe';
import { emit, sampleVerdict, skipFirstRun, waitForListener, withFakeBridge } from './helpers';
import { alerts, conversation, egressLog, machineCheck, network, sessions, signedInAuth, supplychain, storedSettings } from './fixtures';

const responses = {
  sentrel_get_alerts: alerts,
  sentrel_get_network: network,
  sentrel_get_supplychain: supplychain,
  sentrel_chat_sessions: sessions,
  sentrel_chat_load: conversation,
  sentrel_get_settings: storedSettings,
  sentrel_get_egress_log: egressLog,
  machine_check: machineCheck,
  sentrel_network_scan: network,
};

/** Checks the page as it stands; the label names the screen in a failure. */
async function expectNoSeriousFindings(page: Page, label: string) {
  await page.waitForTimeout(450); // let entrance animations settle
  const serious = (await axeFindings(page)).filter(isSerious);
  expect(serious, `${label}: ${JSON.stringify(serious, null, 1)}`).toEqual([]);
}

test('the first-run screens pass axe', async ({ page }) => {
  await withFakeBridge(page, { permissions: { notifications: 'granted' }, responses });
  await page.goto('/');
  await expectNoSeriousFindings(page, 'welcome');
  await page.getByRole('button', { name: 'Sign in' }).click();
  await expectNoSeriousFindings(page, 'welcome waiting');
  await page.getByRole('button', { name: 'Continue in trial mode' }).click();
  await expectNoSeriousFindings(page, 'onboarding welcome');
  await page.getByRole('button', { name: 'Get started' }).click();
  await expectNoSeriousFindings(page, 'onboarding notifications');
  await page.getByRole('button', { name: 'Next' }).click();
  await expectNoSeriousFindings(page, 'onboarding screen');
  await page.getByRole('button', { name: 'Skip for now' }).click();
  await page.getByRole('button', { name: 'Skip for now' }).click();
  await expect(page.getByRole('button', { name: 'Enter NORVA' })).toBeEnabled();
  await expectNoSeriousFindings(page, 'onboarding reveal');
});

test('the dashboard pages pass axe', async ({ page }) => {
  // Eight full axe runs: a loaded two-core machine needs more than the usual time.
  test.slow();
  await skipFirstRun(page);
  await withFakeBridge(page, { auth: signedInAuth, responses });
  await page.goto('/');
  await waitForListener(page, 'sentrel:verdict');
  await emit(page, 'sentrel:verdict', sampleVerdict);
  await expectNoSeriousFindings(page, 'home');

  await page.getByRole('button', { name: 'Collapse sidebar' }).click();
  await expectNoSeriousFindings(page, 'collapsed sidebar');
  await page.getByRole('button', { name: 'Expand sidebar' }).click();

  for (const name of [/^Threats/, 'Network', 'Supply chain', 'Chat']) {
    await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name, exact: true }).click();
    await expectNoSeriousFindings(page, String(name));
  }
  await page.getByRole('button', { name: 'New chat', exact: true }).first().click();
  await expectNoSeriousFindings(page, 'empty chat');

  await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name: /^Threats/ }).click();
  await page.locator('.threat-row').first().click();
  await expectNoSeriousFindings(page, 'threat detail');
  await page.keyboard.press('Escape');

  await page.evaluate(() => (window as any).__norva_navigate('settings'));
  for (const tab of ['General', 'Protection', 'Permissions', 'Privacy', 'Account']) {
    await page.getByRole('navigation', { name: 'Settings sections' }).getByRole('button', { name: tab }).click();
    await expectNoSeriousFindings(page, `settings ${tab}`);
  }
});

test('the quick-ask panel and the stop overlay pass axe', async ({ page }) => {
  await withFakeBridge(page, { label: 'quickask' });
  await page.goto('/#quickask');
  await page.getByRole('textbox', { name: 'Question' }).fill('is this safe?');
  await page.keyboard.press('Enter');
  await expectNoSeriousFindings(page, 'quick ask');

  await page.setViewportSize({ width: 600, height: 60 });
  await page.goto('/overlay.html');
  await expectNoSeriousFindings(page, 'overlay strip');
  await page.setViewportSize({ width: 600, height: 300 });
  await expectNoSeriousFindings(page, 'overlay panel');
});

test('every dialog traps focus and closes on Escape, and switches report their state', async ({ page }) => {
  await skipFirstRun(page);
  await withFakeBridge(page, { responses });
  await page.goto('/#page=threats');
  await page.locator('.threat-row').first().click();
  const sheet = page.getByRole('dialog');
  await expect(sheet.getByRole('button', { name: 'Close' })).toBeFocused();
  await page.keyboard.press('Shift+Tab');
  expect(await sheet.evaluate((el) => el.contains(document.activeElement))).toBe(true);
  await page.keyboard.press('Escape');
  await expect(sheet).toHaveCount(0);
  // Focus goes back to the row that opened the sheet.
  await expect(page.locator('.threat-row').first()).toBeFocused();

  await page.evaluate(() => (window as any).__norva_navigate('settings'));
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.getByRole('button', { name: 'Protection', exact: true }).click();
  const clipboard = dialog.getByRole('switch', { name: 'Clipboard guard' });
  await expect(clipboard).toHaveAttribute('aria-checked', 'false');
  await clipboard.press('Space');
  await expect(clipboard).toHaveAttribute('aria-checked', 'true');
  for (let i = 0; i < 20; i++) await page.keyboard.press('Tab');
  expect(await dialog.evaluate((el) => el.contains(document.activeElement))).toBe(true);
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
});
