import { expect, test, type Page } from '@playwright/test';
import { axeFindings } from './axe';
import { emit, sampleVerdict, skipFirstRun, waitForListener, withFakeBridge } from './helpers';
import {
  alerts,
  conversation,
  egressLog,
  machineCheck,
  network,
  sessions,
  signedInAuth,
  storedSettings,
  supplychain,
  thoughts,
} from './fixtures';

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
  sentrel_get_thoughts: thoughts,
};

// Each test runs axe over many screens; on a loaded two-core machine that
// takes well over the default 30 s.
test.describe.configure({ timeout: 120_000 });

/**
 * Checks the page as it stands and fails on any finding, whatever its impact;
 * the label names the screen. Every screen is checked, even after one fails.
 */
async function expectNoFindings(page: Page, label: string) {
  await page.waitForTimeout(450); // let entrance animations settle
  const findings = await axeFindings(page);
  expect.soft(findings, `${label}: ${JSON.stringify(findings, null, 1)}`).toEqual([]);
}

test('the first-run screens pass axe', async ({ page }) => {
  await withFakeBridge(page, { permissions: { notifications: 'granted' }, responses });
  await page.goto('/');
  await expectNoFindings(page, 'welcome');
  await page.getByRole('button', { name: 'Create an account' }).hover();
  await expectNoFindings(page, 'welcome, outline button hovered');
  await page.getByRole('button', { name: 'Sign in' }).click();
  await expectNoFindings(page, 'welcome waiting');
  await page.getByRole('button', { name: 'Continue in trial mode' }).click();
  await expectNoFindings(page, 'onboarding welcome');
  await page.getByRole('button', { name: 'Get started' }).click();
  await expectNoFindings(page, 'onboarding notifications');
  await page.getByRole('button', { name: 'Next' }).click();
  await expectNoFindings(page, 'onboarding screen');
  await page.getByRole('button', { name: 'Skip for now' }).click();
  await page.getByRole('button', { name: 'Skip for now' }).click();
  await expect(page.getByRole('button', { name: 'Enter NORVA' })).toBeEnabled();
  await expectNoFindings(page, 'onboarding reveal');
});

/** The dashboard, signed in, with the stored data and a fresh verdict. */
async function openDashboard(page: Page) {
  await skipFirstRun(page);
  await withFakeBridge(page, { auth: signedInAuth, responses });
  await page.goto('/');
  await waitForListener(page, 'sentrel:verdict');
  await emit(page, 'sentrel:verdict', sampleVerdict);
  await expect(page.locator('.trail-row.is-fresh')).toBeVisible();
}

test('Home passes axe, also with its menu, the sidebar collapsed and Settings over it', async ({ page }) => {
  await openDashboard(page);
  await expectNoFindings(page, 'home');

  await page.getByRole('button', { name: 'Turn protection on' }).click();
  await page.getByRole('button', { name: 'Snooze' }).click();
  await expectNoFindings(page, 'home, snooze menu');
  await page.keyboard.press('Escape');

  await page.getByRole('button', { name: 'Collapse sidebar' }).click();
  await expectNoFindings(page, 'collapsed sidebar');
  await page.getByRole('button', { name: 'Expand sidebar' }).click();

  // Settings over Home: the dialog's landmarks and the page's must not share names.
  await page.evaluate(() => (window as any).__norva_navigate('settings'));
  for (const tab of ['General', 'Protection', 'Permissions', 'Privacy', 'Account']) {
    await page.getByRole('navigation', { name: 'Settings sections' }).getByRole('button', { name: tab }).click();
    await expectNoFindings(page, `settings ${tab}`);
  }
});

test('the other dashboard pages pass axe', async ({ page }) => {
  await openDashboard(page);
  for (const name of [/^Threats/, 'Network', 'Supply chain', 'Chat']) {
    await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name, exact: true }).click();
    await expectNoFindings(page, String(name));
  }
  await page.getByRole('button', { name: 'New chat', exact: true }).first().click();
  await expectNoFindings(page, 'empty chat');

  await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name: /^Threats/ }).click();
  await page.locator('.threat-row').first().hover();
  await expectNoFindings(page, 'threats, row hovered');
  await page.locator('.threat-row').first().click();
  await expectNoFindings(page, 'threat detail');
});

test('the empty pages pass axe', async ({ page }) => {
  await skipFirstRun(page);
  await withFakeBridge(page);
  await page.goto('/');
  for (const [pageId, heading] of [
    ['home', 'All clear'],
    ['threats', 'No threats yet'],
    ['network', 'No network scan yet'],
    ['supply', 'No supply-chain scan yet'],
  ]) {
    await page.evaluate((id) => (window as any).__norva_navigate(id), pageId);
    await expect(page.getByText(heading)).toBeVisible();
    await expectNoFindings(page, `empty ${pageId}`);
  }
});

test('the quick-ask panel and the stop overlay pass axe', async ({ page }) => {
  await withFakeBridge(page, { label: 'quickask' });
  await page.goto('/#quickask');
  await page.getByRole('textbox', { name: 'Question' }).fill('is this safe?');
  await page.keyboard.press('Enter');
  await expectNoFindings(page, 'quick ask');

  await page.setViewportSize({ width: 600, height: 60 });
  await page.goto('/overlay.html');
  await expectNoFindings(page, 'overlay strip');
  await page.setViewportSize({ width: 600, height: 300 });
  await expectNoFindings(page, 'overlay panel');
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
