import { expect, test } from '@playwright/test';
import { fakeCalls, shot, skipFirstRun, toast, withFakeBridge } from './helpers';
import { alerts, fixtureTime } from './fixtures';

/** The alerts as of now: the fixtures may have been made minutes before a test runs. */
const recentAlerts = () => alerts.map((alert) => ({ ...alert, ts: alert.ts + (Date.now() - fixtureTime) }));

test.beforeEach(async ({ page }) => {
  await skipFirstRun(page);
});

test('the Threats page filters, opens the detail sheet and reports a false positive', async ({ page }) => {
  const shownAlerts = recentAlerts();
  // The sheet is drawn after this, within a minute of it.
  const minutes = Math.floor((Date.now() - shownAlerts[0].ts) / 60_000);
  await withFakeBridge(page, { responses: { sentrel_get_alerts: shownAlerts, sentrel_report_false_positive: null } });
  await page.goto('/#page=threats');
  const rows = page.locator('.threat-row');
  await expect(rows).toHaveCount(3);
  // An alert without a summary is listed by its category.
  await expect(rows.nth(1)).toContainText('phishing');
  await shot(page, 'threats');

  await page.getByRole('button', { name: 'Safe', exact: true }).click();
  await expect(rows).toHaveCount(1);
  await page.getByRole('button', { name: 'All', exact: true }).click();

  await rows.first().click();
  const sheet = page.getByRole('dialog', { name: 'tech support scam' });
  await expect(sheet).toBeVisible();
  await expect(sheet.locator('.sheet-hash')).toHaveText('hash 9f2c1e7a4b5d6c8e0f…');
  await expect(sheet.getByText('Toll-free number in the page')).toBeVisible();
  await expect(sheet.locator('.sheet-meta')).toHaveText(new RegExp(`^93% confidence · (${minutes}|${minutes + 1})m ago · cloud$`));
  await shot(page, 'threats-detail');

  // Focus stays inside the sheet.
  for (let i = 0; i < 5; i++) await page.keyboard.press('Tab');
  expect(await sheet.evaluate((el) => el.contains(document.activeElement))).toBe(true);

  await sheet.getByRole('button', { name: 'Report false positive' }).click();
  await expect(toast(page)).toHaveText('Reported as a false positive');
  await expect(sheet).toHaveCount(0);
  expect((await fakeCalls(page, 'sentrel_report_false_positive'))[0].args).toEqual({ id: 'a-1' });

  await rows.nth(1).click();
  await expect(page.locator('.sheet-hash')).toHaveText('hash —…');
  await page.keyboard.press('Escape');
  await expect(page.getByRole('dialog')).toHaveCount(0);
});

test('export shows where the file went, or that it needs the desktop app', async ({ page }) => {
  await withFakeBridge(page, {
    responses: { sentrel_get_alerts: alerts, sentrel_export_alerts: '/Users/ada/Downloads/norva-agent-alerts-1700000000.json' },
  });
  await page.goto('/#page=threats');
  await page.getByRole('button', { name: 'Danger', exact: true }).click();
  await page.getByRole('button', { name: 'Export' }).click();
  await expect(toast(page)).toHaveText('Exported to /Users/ada/Downloads/norva-agent-alerts-1700000000.json');
  expect((await fakeCalls(page, 'sentrel_export_alerts'))[0].args).toEqual({ filter: { verdict: 'danger' } });
  await shot(page, 'threats-export-toast');

  await page.evaluate(() => (window as any).__fake.reject('sentrel_export_alerts', 'write export: No such file or directory'));
  await page.getByRole('button', { name: 'Suspicious', exact: true }).click();
  await page.getByRole('button', { name: 'Export' }).click();
  await expect(page.locator('.toast-info .toast-message')).toHaveText('Export available in the desktop app');
});

test('an empty filter says which verdicts are missing', async ({ page }) => {
  await withFakeBridge(page, { responses: { sentrel_get_alerts: [alerts[0]] } });
  await page.goto('/#page=threats');
  await page.getByRole('button', { name: 'Suspicious', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'No suspicious verdicts' })).toBeVisible();
});
