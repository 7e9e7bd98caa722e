import { expect, test } from '@playwright/test';
import { emit, shot, skipFirstRun, waitForListener, withFakeBridge } from './helpers';
import { network, networkEvents, supplychain } from './fixtures';

test.beforeEach(async ({ page }) => {
  await skipFirstRun(page);
});

test('the Network page shows the scan it loads and the new-device activity', async ({ page }) => {
  await withFakeBridge(page, { responses: { sentrel_get_network: network } });
  await page.goto('/');
  await waitForListener(page, 'sentrel:network-event');
  for (const e of [...networkEvents].reverse()) await emit(page, 'sentrel:network-event', e);
  await page.getByRole('button', { name: 'Network', exact: true }).click();

  const cards = page.locator('.status-card');
  await expect(cards).toHaveText([
    /DNS integrity\s*Resolver looks trusted/,
    /Wi-Fi security\s*Open network "CafeGuest"/,
    /Exposed services\s*1 listening port$/,
    /Devices online\s*3 on your network/,
  ]);
  await expect(page.getByText('Unknown device')).toBeVisible();
  await expect(page.locator('.chip', { hasText: /^new$/ })).toHaveCount(2);
  await expect(page.getByText(':5000')).toBeVisible();
  await expect(page.getByText('New device joined your Wi-Fi: Unknown (192.168.1.40)')).toBeVisible();
  await shot(page, 'network');
});

test('the Network page without a scan offers one', async ({ page }) => {
  await page.goto('/#page=network');
  await expect(page.getByRole('heading', { name: 'No network scan yet' })).toBeVisible();
  await page.getByRole('button', { name: 'Scan my network' }).click();
  await expect(page.getByRole('heading', { name: 'No network scan yet' })).toBeVisible();
  await shot(page, 'network-empty');
});

test('the Supply chain page grades a scan and lists the findings', async ({ page }) => {
  await withFakeBridge(page, { responses: { sentrel_get_supplychain: null, sentrel_supplychain_scan: supplychain } });
  await page.goto('/#page=supply');
  await expect(page.getByRole('heading', { name: 'No supply-chain scan yet' })).toBeVisible();
  await page.getByRole('button', { name: 'Scan my machine' }).click();
  await expect(page.getByRole('heading', { name: '2 exposures found' })).toBeVisible();
  await expect(page.getByText('Scanned just now · read-only, no package managers were run.')).toBeVisible();
  await expect(page.locator('.stat-tile-value')).toHaveText(['3', '2']);
  await expect(page.locator('.finding-row')).toHaveCount(3);
  await expect(page.locator('.finding-row').first().locator('.tile-34')).toHaveText('NPM');
  await shot(page, 'supply');
});

test('the Supply chain page reports an unavailable scanner', async ({ page }) => {
  await withFakeBridge(page, { responses: { sentrel_get_supplychain: null, sentrel_supplychain_scan: null } });
  await page.goto('/#page=supply');
  await page.getByRole('button', { name: 'Scan now' }).click();
  await expect(page.getByText('Scanner unavailable. Build the bundled engine to enable on-device scans.')).toBeVisible();
  await shot(page, 'supply-unavailable');
});
