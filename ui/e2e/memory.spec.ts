import { expect, test, type Page } from '@playwright/test';
import { emit, sampleVerdict, skipFirstRun, waitForListener, withFakeBridge } from './helpers';

// WebKitGTK never frees what an element costs that has both a style attribute and custom
// properties of its own (`--x` declared in that attribute or by a rule that matches it;
// inherited ones are fine): a Home page with a full trail grew the web process by about
// half a megabyte each time it was opened. Such elements take their looks from classes.

/** Elements with a style attribute and custom properties of their own. */
function styledWithOwnCustomProperties(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const customProperties = (style: CSSStyleDeclaration) => [...style].filter((name) => name.startsWith('--'));
    return [...document.querySelectorAll<HTMLElement>('[style]')].flatMap((element) => {
      const own = getComputedStyle(element);
      const inherited = element.parentElement ? getComputedStyle(element.parentElement) : null;
      const names = new Set(customProperties(element.style));
      for (const name of customProperties(own)) {
        if (!inherited || own.getPropertyValue(name) !== inherited.getPropertyValue(name)) names.add(name);
      }
      const where = `${element.tagName.toLowerCase()}.${[...element.classList].join('.')}`;
      return [...names].map((name) => `${where} ${name}`);
    });
  });
}

test('no element with a style attribute has custom properties of its own', async ({ page }) => {
  await skipFirstRun(page);
  await withFakeBridge(page);
  await page.goto('/');
  await page.getByRole('button', { name: 'Turn protection on' }).click();
  await waitForListener(page, 'sentrel:thought');
  for (const [i, icon] of ['eye', 'shield', 'bad', 'warn', 'ok'].entries()) {
    await emit(page, 'sentrel:thought', { id: `m-${i}`, icon, text: `Thought ${i}.`, ts: Date.now(), heartbeat: i === 0 });
  }
  await expect(page.getByText('Thought 4.')).toBeVisible();
  expect(await styledWithOwnCustomProperties(page), 'Home').toEqual([]);

  for (const name of ['Threats', 'Network', 'Supply chain', 'Chat']) {
    await page.getByRole('button', { name, exact: true }).click();
    await expect(page.getByRole('heading', { level: 1 })).toBeVisible();
    expect(await styledWithOwnCustomProperties(page), name).toEqual([]);
  }

  await page.evaluate(() => (window as any).__norva_navigate('settings'));
  for (const tab of ['General', 'Protection', 'Permissions', 'Privacy', 'Account']) {
    await page.getByRole('navigation', { name: 'Settings sections' }).getByRole('button', { name: tab }).click();
    expect(await styledWithOwnCustomProperties(page), `Settings, ${tab}`).toEqual([]);
  }

  await page.goto('/#quickask');
  expect(await styledWithOwnCustomProperties(page), 'quick ask').toEqual([]);

  await page.goto('/overlay.html');
  await waitForListener(page, 'sentrel:breakglass');
  await emit(page, 'sentrel:breakglass', sampleVerdict);
  await expect(page.locator('#summary')).toHaveText(sampleVerdict.summary);
  expect(await styledWithOwnCustomProperties(page), 'stop overlay').toEqual([]);
});
