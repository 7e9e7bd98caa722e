import { expect, test, type Page } from '@playwright/test';
import { emit, sampleVerdict, skipFirstRun, waitForListener, withFakeBridge } from './helpers';

// WebKitGTK keeps memory for every element whose own style attribute declares a custom
// property (`style="--x: …"`) and never gives it back once the element is gone: a Home
// page with a full trail grew the web process by about half a megabyte each time it was
// opened. Colours and tones come from classes instead; this holds every screen to that.

/** Elements whose own style declares a custom property, with the property's name. */
function ownCustomProperties(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>('[style]')].flatMap((element) =>
      [...element.style]
        .filter((name) => name.startsWith('--'))
        .map((name) => `${element.tagName.toLowerCase()}.${[...element.classList].join('.')} ${name}`),
    ),
  );
}

test('no screen declares custom properties in an element’s own style', async ({ page }) => {
  await skipFirstRun(page);
  await withFakeBridge(page);
  await page.goto('/');
  await page.getByRole('button', { name: 'Turn protection on' }).click();
  await waitForListener(page, 'sentrel:thought');
  for (const [i, icon] of ['eye', 'shield', 'bad', 'warn', 'ok'].entries()) {
    await emit(page, 'sentrel:thought', { id: `m-${i}`, icon, text: `Thought ${i}.`, ts: Date.now(), heartbeat: i === 0 });
  }
  await expect(page.getByText('Thought 4.')).toBeVisible();
  expect(await ownCustomProperties(page), 'Home').toEqual([]);

  for (const name of ['Threats', 'Network', 'Supply chain', 'Chat']) {
    await page.getByRole('button', { name, exact: true }).click();
    await expect(page.getByRole('heading', { level: 1 })).toBeVisible();
    expect(await ownCustomProperties(page), name).toEqual([]);
  }

  await page.evaluate(() => (window as any).__norva_navigate('settings'));
  for (const tab of ['General', 'Protection', 'Permissions', 'Privacy', 'Account']) {
    await page.getByRole('navigation', { name: 'Settings sections' }).getByRole('button', { name: tab }).click();
    expect(await ownCustomProperties(page), `Settings, ${tab}`).toEqual([]);
  }

  await page.goto('/#quickask');
  expect(await ownCustomProperties(page), 'quick ask').toEqual([]);

  await page.goto('/overlay.html');
  await waitForListener(page, 'sentrel:breakglass');
  await emit(page, 'sentrel:breakglass', sampleVerdict);
  await expect(page.locator('#summary')).toHaveText(sampleVerdict.summary);
  expect(await ownCustomProperties(page), 'stop overlay').toEqual([]);
});
