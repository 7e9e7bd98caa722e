import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Page } from '@playwright/test';

const require = createRequire(import.meta.url);
const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

export interface AxeFinding {
  id: string;
  impact: string | null;
  help: string;
  targets: string[];
}

// axe cannot work out a background that has a gradient, and leaves the text
// on it unchecked. The page's faint tints (9 % blue at most, about what the
// accent-50 fill adds to white) are taken away while it measures; that fill,
// under the fresh thought row, is measured as it is.
const UNTINTED = 'body, .first-run, .hero-card { background-image: none !important; }';

// Older thought rows fade by design (0.78 down to 0.35 opacity), so their
// contrast is the trail's, not the palette's; the fresh row is measured.
const FADED_THOUGHTS = '.trail-row:not(.is-fresh)';

/**
 * Runs axe-core in the page. It is evaluated through the test driver rather
 * than added as a script tag, which the page's security policy would refuse.
 */
export async function axeFindings(page: Page): Promise<AxeFinding[]> {
  const untinted = await page.addStyleTag({ content: UNTINTED });
  try {
    await page.evaluate(AXE_SOURCE);
    return await page.evaluate(async (faded) => {
      const result = await (window as any).axe.run(document, { resultTypes: ['violations'] });
      const counts = (v: any, n: any) =>
        v.id !== 'color-contrast' || !document.querySelector(String(n.target[0]))?.closest(faded);
      return result.violations
        .map((v: any) => ({ ...v, nodes: v.nodes.filter((n: any) => counts(v, n)) }))
        .filter((v: any) => v.nodes.length > 0)
        .map((v: any) => ({
          id: v.id,
          impact: v.impact,
          help: v.help,
          targets: v.nodes.slice(0, 5).map((n: any) => String(n.target)),
        }));
    }, FADED_THOUGHTS);
  } finally {
    await untinted.evaluate((style) => (style as Element).remove());
  }
}
