import { expect, test } from '@playwright/test';
import { skipFirstRun, withFakeBridge } from './helpers';
import { alerts, network, supplychain } from './fixtures';

// Every list of rows inside a card separates its rows with the dim line colour.
const lists = [
  { page: 'threats', rows: '.threat-row' },
  { page: 'network', rows: '.row-list .list-row' },
  { page: 'supply', rows: '.finding-row' },
];

for (const { page: pageId, rows } of lists) {
  test(`${pageId} rows are separated by dim lines`, async ({ page }) => {
    await skipFirstRun(page);
    await withFakeBridge(page, {
      responses: { sentrel_get_alerts: alerts, sentrel_get_network: network, sentrel_get_supplychain: supplychain },
    });
    await page.goto(`/#page=${pageId}`);
    await expect(page.locator(rows).nth(2)).toBeVisible();
    const borders = await page.locator(rows).evaluateAll((els) => {
      const dim = getComputedStyle(document.documentElement).getPropertyValue('--color-line-dim').trim();
      // Resolve the token to the colour form computed styles use.
      const probe = document.createElement('span');
      probe.style.color = dim;
      document.body.append(probe);
      const dimColor = getComputedStyle(probe).color;
      probe.remove();
      return els.slice(0, 3).map((el) => {
        const s = getComputedStyle(el);
        if (s.borderTopStyle === 'none') return 'none';
        return `${s.borderTopWidth} ${s.borderTopStyle} ${s.borderTopColor === dimColor ? 'dim' : s.borderTopColor}`;
      });
    });
    expect(borders).toEqual(['none', '1px solid dim', '1px solid dim']);
  });
}
