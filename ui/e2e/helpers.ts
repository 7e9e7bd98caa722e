import type { Page } from '@playwright/test';
import { installFakeBridge, type FakeBridgeConfig, type FakeCall } from './fake-bridge';

export const SCREENSHOTS = 'test-results/screenshots';

/** Saves a screenshot once entrance animations have settled. */
export async function shot(page: Page, name: string): Promise<void> {
  await page.waitForTimeout(450);
  await page.screenshot({ path: `${SCREENSHOTS}/${name}.png` });
}

/** Sets the two first-run flags so the main window opens on the dashboard. */
export async function skipFirstRun(page: Page): Promise<void> {
  await page.addInitScript(() => {
    localStorage.setItem('norva-sentrel-trial-continued', '1');
    localStorage.setItem('norva-sentrel-onboarded', '1');
  });
}

export async function withFakeBridge(page: Page, config: FakeBridgeConfig = {}): Promise<void> {
  await page.addInitScript(installFakeBridge, config);
}

export function fakeCalls(page: Page, cmd?: string): Promise<FakeCall[]> {
  return page.evaluate(
    (name) => ((window as any).__fake.calls as FakeCall[]).filter((c) => name === undefined || c.cmd === name),
    cmd,
  );
}

export function emit(page: Page, event: string, payload: unknown): Promise<void> {
  return page.evaluate(([e, p]) => (window as any).__fake.emit(e, p), [event, payload] as const);
}

/** Waits until the page has subscribed to an event, so an emitted event is not lost. */
export async function waitForListener(page: Page, event: string): Promise<void> {
  await page.waitForFunction((e) => (window as any).__fake.listenerCount(e) > 0, event);
}

/** Fails the test on any script error or policy violation in the page. */
export function collectPageErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on('pageerror', (err) => errors.push(err.message));
  page.on('console', (msg) => {
    if (msg.type() === 'error') errors.push(msg.text());
  });
  return errors;
}

export const sampleVerdict = {
  id: 'v-1',
  ts: Date.now() - 5000,
  verdict: 'danger',
  confidence: 0.934,
  category: 'tech_support_scam',
  summary: 'A fake virus warning is asking you to call a support number.',
  recommended_action: 'Close the tab and do not call the number.',
  evidence: ['Full-screen warning', 'Phone number in page'],
  intervene: true,
  source: 'auto',
  engine: 'cloud',
  model: 'qwen/qwen3-vl-8b-instruct',
};

/** The first toast's message once it shows. */
export function toast(page: Page) {
  return page.locator('.toast .toast-message');
}
