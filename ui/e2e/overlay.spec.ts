import { expect, test, type Page } from '@playwright/test';
import { collectPageErrors, emit, fakeCalls, shot, sampleVerdict, waitForListener, withFakeBridge } from './helpers';

/** Every text and both buttons lie inside the window (narrow strips leave out the disc). */
async function expectAllInside(page: Page, width: number, height: number) {
  const disc = (await page.locator('.disc').isVisible()) ? ['.disc'] : [];
  for (const selector of ['h1', '#dismiss', '#continue', ...disc]) {
    const box = await page.locator(selector).boundingBox();
    expect(box, selector).not.toBeNull();
    expect(box!.x, selector).toBeGreaterThanOrEqual(0);
    expect(box!.y, selector).toBeGreaterThanOrEqual(0);
    expect(box!.x + box!.width, selector).toBeLessThanOrEqual(width + 0.5);
    expect(box!.y + box!.height, selector).toBeLessThanOrEqual(height + 0.5);
  }
  const scroll = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]);
  expect(scroll).toEqual([width, height]);
}

test('the overlay fills from a breakglass event and dismisses on Escape', async ({ page }) => {
  const errors = collectPageErrors(page);
  await page.setViewportSize({ width: 600, height: 60 });
  await withFakeBridge(page, { label: 'overlay' });
  await page.goto('/overlay.html');
  await waitForListener(page, 'sentrel:breakglass');
  await emit(page, 'sentrel:breakglass', sampleVerdict);

  await expect(page.locator('#summary')).toHaveText(sampleVerdict.summary);
  await expect(page.locator('#action')).toHaveText(sampleVerdict.recommended_action);
  await expect(page.locator('#meta')).toHaveText('tech support scam  ·  confidence 93%');
  await expect(page.getByRole('alertdialog', { name: 'STOP — this looks like a scam' })).toBeVisible();
  await expectAllInside(page, 600, 60);
  await shot(page, 'overlay-strip-600x60');

  await page.keyboard.press('Escape');
  await expect.poll(() => fakeCalls(page, 'sentrel_dismiss_overlay')).toHaveLength(1);
  expect(errors).toEqual([]);
});

test('the overlay hides its own window when the dismiss command is refused', async ({ page }) => {
  await page.setViewportSize({ width: 600, height: 60 });
  await withFakeBridge(page, { label: 'overlay', rejects: { sentrel_dismiss_overlay: 'hide overlay: failed' } });
  await page.goto('/overlay.html');
  await page.getByRole('button', { name: "It's safe, continue" }).click();
  await expect.poll(() => page.evaluate(() => (window as any).__fake.windowOps)).toEqual(['hide']);
});

for (const [width, height] of [
  [400, 50],
  [600, 140],
  [600, 300],
  [1000, 720],
] as const) {
  test(`the overlay stays legible and whole at ${width} x ${height}`, async ({ page }) => {
    await page.setViewportSize({ width, height });
    await withFakeBridge(page, { label: 'overlay' });
    await page.goto('/overlay.html');
    await waitForListener(page, 'sentrel:breakglass');
    await emit(page, 'sentrel:breakglass', sampleVerdict);
    await expectAllInside(page, width, height);
    const headlineSize = await page.locator('h1').evaluate((el) => parseFloat(getComputedStyle(el).fontSize));
    expect(headlineSize).toBeGreaterThanOrEqual(height >= 480 ? 34 : 14);
    await shot(page, `overlay-${width}x${height}`);
  });
}

/** Each element is shown whole inside the window: not hidden, cut or clipped. */
async function expectReadable(page: Page, selectors: string[], width: number, height: number) {
  for (const selector of selectors) {
    const element = page.locator(selector);
    await expect(element, selector).toBeVisible();
    const box = (await element.boundingBox())!;
    expect(box.x, selector).toBeGreaterThanOrEqual(0);
    expect(box.y, selector).toBeGreaterThanOrEqual(0);
    expect(box.x + box.width, `${selector} right edge`).toBeLessThanOrEqual(width + 0.5);
    expect(box.y + box.height, `${selector} bottom edge`).toBeLessThanOrEqual(height + 0.5);
    const clipped = await element.evaluate((el) => el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1);
    expect(clipped, `${selector} is cut`).toBe(false);
  }
  const boxes = await Promise.all(selectors.map(async (s) => [s, (await page.locator(s).boundingBox())!] as const));
  for (const [i, [a, boxA]] of boxes.entries()) {
    for (const [b, boxB] of boxes.slice(i + 1)) {
      const apart =
        boxA.x + boxA.width <= boxB.x + 0.5 || boxB.x + boxB.width <= boxA.x + 0.5 ||
        boxA.y + boxA.height <= boxB.y + 0.5 || boxB.y + boxB.height <= boxA.y + 0.5;
      expect(apart, `${a} overlaps ${b}`).toBe(true);
    }
  }
}

const longAction = 'Close the tab, do not call the number, and never let anyone connect to your computer remotely.';

// The window grows to its greatest height, 300, whenever it is shown (any width from
// its least, 400): everything reads in full, the recommended action above all.
for (const width of [400, 600, 1200]) {
  for (const action of [sampleVerdict.recommended_action, longAction]) {
    test(`at ${width} x 300 the whole verdict reads, with a ${action.length}-character action`, async ({ page }) => {
      await page.setViewportSize({ width, height: 300 });
      await withFakeBridge(page, { label: 'overlay' });
      await page.goto('/overlay.html');
      await waitForListener(page, 'sentrel:breakglass');
      await emit(page, 'sentrel:breakglass', { ...sampleVerdict, recommended_action: action });
      await expect(page.locator('#action')).toHaveText(action);
      await expectReadable(page, ['.badge', 'h1', '#summary', '.action-label', '#action', '#meta', '#dismiss', '#continue'], width, 300);
      await shot(page, `overlay-shown-${width}x300-${action.length}`);
    });
  }
}

// A window the user made smaller keeps the headline and the action before the summary.
for (const [width, height] of [
  [400, 50],
  [420, 60],
  [600, 60],
  [600, 140],
] as const) {
  test(`a ${width} x ${height} strip shows the headline and the action`, async ({ page }) => {
    await page.setViewportSize({ width, height });
    await withFakeBridge(page, { label: 'overlay' });
    await page.goto('/overlay.html');
    await waitForListener(page, 'sentrel:breakglass');
    await emit(page, 'sentrel:breakglass', sampleVerdict);
    await expectReadable(page, ['h1', '#action', '#dismiss', '#continue'], width, height);
    await shot(page, `overlay-strip-${width}x${height}`);
  });
}

test('the overlay does not animate when reduced motion is asked for', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto('/overlay.html');
  const animations = await page.evaluate(() =>
    ['.stage', '.disc'].map((s) => getComputedStyle(document.querySelector(s)!).animationName),
  );
  expect(animations).toEqual(['none', 'none']);
});
