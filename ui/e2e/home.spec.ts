import { expect, test } from '@playwright/test';
import {
  collectPageErrors,
  emit,
  fakeCalls,
  shot,
  sampleVerdict,
  skipFirstRun,
  waitForListener,
  withFakeBridge,
} from './helpers';

test('outside the desktop shell the dashboard draws with its fallbacks', async ({ page }) => {
  const errors = collectPageErrors(page);
  await skipFirstRun(page);
  await page.goto('/');

  await expect(page.getByRole('heading', { name: 'Protection is off' })).toBeVisible();
  await expect(page.getByText('All clear')).toBeVisible();
  await expect(page.getByText('Waiting for the agent to start watching…')).toBeVisible();
  await expect(page.locator('.sidebar-status')).toHaveText('Protection is off');
  await expect(page.getByText('Trial mode')).toBeVisible();
  // The drag strip lies across the whole top of the window, over the sidebar too.
  for (const x of [20, 128, 700, 1380]) {
    expect(await page.evaluate((px) => document.elementFromPoint(px, 15)?.className, x)).toBe('titlebar-drag');
  }

  // A start outside the shell answers the default status: still off, no error shown.
  await page.getByRole('button', { name: 'Turn protection on' }).click();
  await expect(page.getByRole('heading', { name: 'Protection is off' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Turn protection on' })).toBeEnabled();
  expect(errors).toEqual([]);
});

test('the Home page starts and stops protection and follows thoughts and verdicts', async ({ page }) => {
  const errors = collectPageErrors(page);
  await skipFirstRun(page);
  await withFakeBridge(page, {
    auth: { signed_in: true, email: 'ada@example.com', name: 'Ada Lovelace' },
    responses: {
      sentrel_get_thoughts: [],
      sentrel_get_alerts: [],
    },
  });
  await page.goto('/');
  await expect(page.getByRole('heading', { name: 'Protection is off' })).toBeVisible();
  // The account answers after the first draw; the greeting picks up the name.
  await expect(page.locator('.home-greeting')).toHaveText(/^(Morning|Afternoon|Evening), Ada\.$/);
  await shot(page, 'home-off');

  await page.getByRole('button', { name: 'Turn protection on' }).click();
  await expect(page.getByRole('heading', { name: 'Watching something…' })).toBeVisible();
  expect((await fakeCalls(page, 'sentrel_start'))[0].args).toEqual({ interval_ms: 8000 });
  await expect(page.getByText('Protection on — watching your screen and network.')).toBeVisible();
  await expect(page.locator('.sidebar-status')).toHaveText('You\'re protected');
  await expect(page.locator('.live-indicator')).toBeVisible();

  await waitForListener(page, 'sentrel:verdict');
  await emit(page, 'sentrel:thought', {
    id: 'th-x',
    icon: 'bad',
    text: '<b>Fake</b> support page spotted',
    ts: Date.now(),
    heartbeat: false,
  });
  await emit(page, 'sentrel:verdict', sampleVerdict);
  await emit(page, 'sentrel:status', {
    active: true,
    interval_ms: 8000,
    frames_captured: 12,
    alerts_count: 1,
    badge: 'red',
    started_at: Date.now() - 90 * 60_000,
    signed_in: true,
  });
  // Thought text is shown as typed, never as markup.
  await expect(page.locator('.trail-row').first().locator('.trail-text')).toHaveText('<b>Fake</b> support page spotted');
  await expect(page.getByRole('heading', { name: 'Action needed' })).toBeVisible();
  await expect(page.locator('.verdict-summary')).toHaveText(sampleVerdict.summary);
  await expect(page.locator('.verdict-head')).toContainText('tech support scam');
  await expect(page.locator('.verdict-head')).toContainText('93%');
  await expect(page.getByText('Do this:')).toBeVisible();
  await expect(page.locator('.counter-value').nth(0)).toHaveText('12');
  await expect(page.locator('.counter-value').nth(2)).toHaveText('1h 30m');
  await shot(page, 'home-active');

  await page.getByRole('button', { name: 'Turn off' }).click();
  await expect(page.getByRole('heading', { name: 'Protection is off' })).toBeVisible();
  expect(await fakeCalls(page, 'sentrel_stop')).toHaveLength(1);
  expect(errors).toEqual([]);
});

test('snooze, the manual check and the blind state act through their commands', async ({ page }) => {
  await skipFirstRun(page);
  await withFakeBridge(page, {
    responses: {
      sentrel_check_now: sampleVerdict,
      sentrel_snooze: { active: true, interval_ms: 8000, frames_captured: 0, alerts_count: 0, badge: 'amber', started_at: Date.now(), signed_in: false },
      sentrel_request_permission: 'prompt',
      sentrel_open_system_settings: null,
    },
  });
  await page.goto('/');
  await page.getByRole('button', { name: 'Is this real?' }).click();
  await expect(page.locator('.verdict-summary')).toHaveText(sampleVerdict.summary);

  await page.getByRole('button', { name: 'Turn protection on' }).click();
  await waitForListener(page, 'sentrel:state');
  await emit(page, 'sentrel:state', { mode: 'blind', reason: 'Screen Recording permission unavailable' });
  await page.getByRole('button', { name: 'Grant Screen Recording' }).click();
  await expect.poll(() => fakeCalls(page, 'sentrel_open_system_settings')).toEqual([
    { cmd: 'sentrel_open_system_settings', args: { pane: 'Privacy_ScreenCapture' } },
  ]);

  // The menu hides what lies under it: an opaque fill, not glass (whose blur reaches only the card).
  await page.getByRole('button', { name: 'Snooze' }).click();
  const menu = page.getByRole('menu', { name: 'Snooze' });
  // Computed colours read rgb(...) when opaque, rgba(...) otherwise.
  expect(await menu.evaluate((el) => getComputedStyle(el).backgroundColor)).toMatch(/^rgb\(/);
  await shot(page, 'home-snooze-menu');
  await page.keyboard.press('Escape');
  await expect(menu).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Snooze' })).toBeFocused();

  await page.getByRole('button', { name: 'Snooze' }).click();
  await page.getByRole('menuitem', { name: 'Until tomorrow' }).click();
  await expect(page.getByRole('menu')).toHaveCount(0);
  // The menu closes before the command goes out.
  await expect.poll(() => fakeCalls(page, 'sentrel_snooze')).toEqual([{ cmd: 'sentrel_snooze', args: { duration_ms: 57_600_000 } }]);
});

test('the tray hook and the page fragment switch pages', async ({ page }) => {
  await skipFirstRun(page);
  await withFakeBridge(page);
  await page.goto('/#page=threats');
  await expect(page.getByRole('heading', { name: 'Threats', level: 1 })).toBeVisible();

  await page.evaluate(() => (window as any).__norva_navigate?.('sentrel'));
  await expect(page.getByRole('heading', { name: 'Protection is off' })).toBeVisible();
  await page.evaluate(() => (window as any).__norva_navigate?.('network'));
  await expect(page.getByRole('heading', { name: 'Network', level: 1 })).toBeVisible();
  await page.evaluate(() => (window as any).__norva_navigate?.('nowhere'));
  await expect(page.getByRole('heading', { name: 'Network', level: 1 })).toBeVisible();
});
