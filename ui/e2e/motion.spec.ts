import { expect, test, type Page } from '@playwright/test';
import { emit, sampleVerdict, skipFirstRun, waitForListener, withFakeBridge } from './helpers';

// A page that animates without end keeps the web process painting for as long as it
// is shown: under software rendering that is whole cores, all day. Motion may play on a
// change or for a few cycles, never forever, never on a surface that blurs what lies
// behind it, not while the page is hidden, and only for a moment with reduced motion.

interface Motion {
  name: string;
  target: string;
  endless: boolean;
  onBlur: boolean;
  duration: number;
  state: string;
}

/** Every CSS animation of the page with what the checks need to know about it. */
function motions(page: Page): Promise<Motion[]> {
  return page.evaluate(() => {
    const blurs = (element: Element | null): boolean => {
      for (let e = element; e; e = e.parentElement) {
        const style = getComputedStyle(e) as CSSStyleDeclaration & { webkitBackdropFilter?: string };
        const filter = style.backdropFilter || style.webkitBackdropFilter || 'none';
        if (filter !== 'none') return true;
      }
      return false;
    };
    return document
      .getAnimations()
      .filter((a): a is CSSAnimation => a instanceof CSSAnimation)
      .map((a) => {
        const target = (a.effect as KeyframeEffect).target;
        const timing = a.effect!.getComputedTiming();
        return {
          name: a.animationName,
          target: target ? `${target.tagName.toLowerCase()}.${[...target.classList].join('.')}` : '',
          endless: timing.iterations === Infinity,
          onBlur: blurs(target),
          duration: Number(timing.duration),
          state: a.playState,
        };
      });
  });
}

async function expectCalmMotion(page: Page, screen: string): Promise<void> {
  const all = await motions(page);
  expect(all.filter((m) => m.endless), `${screen}: endless animations`).toEqual([]);
  expect(all.filter((m) => m.onBlur), `${screen}: animations on a blurring surface`).toEqual([]);
}

async function turnProtectionOn(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Turn protection on' }).click();
  await expect(page.getByRole('button', { name: 'Turn protection off' })).toBeVisible();
}

async function setPageHidden(page: Page, hidden: boolean): Promise<void> {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('no screen animates without end or on a blurring surface', async ({ page }) => {
  await withFakeBridge(page, {
    responses: { sentrel_get_thoughts: [], sentrel_get_alerts: [] },
    tokenDelayMs: 60_000, // a chat answer that keeps streaming while the page is checked
    answerTokens: ['Looking', ' into it'],
  });
  await page.goto('/');
  await expect(page.getByRole('button', { name: 'Continue in trial mode' })).toBeVisible();
  await expectCalmMotion(page, 'welcome');
  await page.getByRole('button', { name: 'Sign in' }).click();
  await expect(page.getByText('Waiting for your browser…')).toBeVisible();
  await expectCalmMotion(page, 'welcome, waiting for the browser');
  await page.getByRole('button', { name: 'Continue in trial mode' }).click();
  await expect(page.getByRole('button', { name: 'Get started' })).toBeVisible();
  await expectCalmMotion(page, 'onboarding');
});

test('the dashboard pages, the quick-ask panel and the stop overlay have no endless motion', async ({ page }) => {
  await skipFirstRun(page);
  await withFakeBridge(page, {
    responses: { sentrel_get_thoughts: [], sentrel_get_alerts: [] },
    tokenDelayMs: 60_000,
    answerTokens: ['Looking', ' into it'],
  });
  await page.goto('/');
  await expect(page.getByText('Waiting for the agent to start watching…')).toBeVisible();
  await expectCalmMotion(page, 'Home, protection off');

  await turnProtectionOn(page);
  await waitForListener(page, 'sentrel:thought');
  await emit(page, 'sentrel:thought', { id: 't-1', icon: 'eye', text: 'Looking at Firefox.', ts: Date.now(), heartbeat: false });
  await expect(page.getByText('Looking at Firefox.')).toBeVisible();
  await expect(page.locator('.live-dot')).toBeVisible();
  await expectCalmMotion(page, 'Home, protection on');

  for (const name of ['Threats', 'Network', 'Supply chain', 'Chat']) {
    await page.getByRole('button', { name, exact: true }).click();
    await expectCalmMotion(page, name);
  }
  await page.getByRole('textbox').first().fill('Is this real?');
  await page.keyboard.press('Enter');
  await expect(page.locator('.caret')).toBeVisible();
  await expectCalmMotion(page, 'Chat, answer streaming');

  await page.goto('/#quickask');
  await expectCalmMotion(page, 'quick ask');

  await page.goto('/overlay.html');
  await waitForListener(page, 'sentrel:breakglass');
  await emit(page, 'sentrel:breakglass', sampleVerdict);
  await expectCalmMotion(page, 'stop overlay');
});

test('Home motion plays on a change and then rests; a new thought moves in a few steps', async ({ page }) => {
  await skipFirstRun(page);
  await withFakeBridge(page, { responses: { sentrel_get_thoughts: [], sentrel_get_alerts: [] } });
  await page.goto('/');
  await turnProtectionOn(page);
  await expect(page.getByText('Protection on — watching your screen and network.')).toBeVisible();
  const running = async () => (await motions(page)).filter((m) => m.state === 'running');
  // Turning protection on starts the arc, the shield and the live dot.
  expect((await running()).map((m) => m.name)).toEqual(expect.arrayContaining(['g-orbit', 'g-breathe', 'g-live-halo']));
  // A few cycles later (3 turns of 3.2 s) everything is still.
  await page.evaluate(() => document.getAnimations().forEach((a) => a.finish()));
  expect(await running()).toEqual([]);

  // Thoughts come several times per check: their motion (the new row's entrance and
  // rail, the rows' fading fill and opacity) is drawn in a few steps, not 60 frames a second.
  await waitForListener(page, 'sentrel:thought');
  await emit(page, 'sentrel:thought', { id: 't-2', icon: 'ok', text: 'All quiet.', ts: Date.now(), heartbeat: false });
  await expect(page.getByText('All quiet.')).toBeVisible();
  const moving = await page.evaluate(() =>
    document.getAnimations().map((a) => ({
      name: a instanceof CSSAnimation ? a.animationName : (a as CSSTransition).transitionProperty,
      easing:
        a instanceof CSSAnimation
          ? getComputedStyle((a.effect as KeyframeEffect).target as Element).animationTimingFunction
          : a.effect!.getTiming().easing,
    })),
  );
  expect(moving.map((m) => m.name)).toEqual(expect.arrayContaining(['g-fade-up', 'g-fresh-rail']));
  expect(moving.filter((m) => !String(m.easing).startsWith('steps('))).toEqual([]);
});

test('a new thought moves only the top rows of the trail', async ({ page }) => {
  await skipFirstRun(page);
  const older = Array.from({ length: 12 }, (_, i) => ({
    id: `old-${i}`, icon: 'eye', text: `Older thought ${i}.`, ts: Date.now() - 600_000, heartbeat: false,
  }));
  await withFakeBridge(page, { responses: { sentrel_get_thoughts: older, sentrel_get_alerts: [] } });
  await page.goto('/');
  await expect(page.getByText('Older thought 0.')).toBeVisible();
  await page.evaluate(() => document.getAnimations().forEach((a) => a.finish()));

  // Every step of the motion repaints what moves: rows further down (here the eighth,
  // which grows fainter) change at once, so the steps repaint only a strip at the top.
  await waitForListener(page, 'sentrel:thought');
  await emit(page, 'sentrel:thought', { id: 'new', icon: 'ok', text: 'All quiet.', ts: Date.now(), heartbeat: false });
  await expect(page.getByText('All quiet.')).toBeVisible();
  const movingRows = await page.evaluate(() => {
    const rows = [...document.querySelectorAll('.trail-row')];
    return document.getAnimations().map((a) => rows.indexOf((a.effect as KeyframeEffect).target!.closest('.trail-row')!));
  });
  expect(movingRows.length).toBeGreaterThan(0);
  expect(movingRows.filter((index) => index < 0 || index > 3)).toEqual([]);
});

test('a hidden page pauses every animation and a shown page resumes them', async ({ page }) => {
  await skipFirstRun(page);
  await withFakeBridge(page, { responses: { sentrel_get_thoughts: [], sentrel_get_alerts: [] } });
  await page.goto('/');
  await turnProtectionOn(page);
  expect((await motions(page)).some((m) => m.state === 'running')).toBe(true);

  await setPageHidden(page, true);
  const hidden = await motions(page);
  expect(hidden.length).toBeGreaterThan(0);
  expect(hidden.filter((m) => m.state !== 'paused')).toEqual([]);

  await setPageHidden(page, false);
  expect((await motions(page)).some((m) => m.state === 'running')).toBe(true);
});

test('with reduced motion every animation is over at once', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await skipFirstRun(page);
  await withFakeBridge(page, { responses: { sentrel_get_thoughts: [], sentrel_get_alerts: [] } });
  await page.goto('/');
  await turnProtectionOn(page);
  const all = await motions(page);
  expect(all.filter((m) => m.endless || m.duration > 1)).toEqual([]);
});

test('the stop overlay beats a few times for each new danger', async ({ page }) => {
  await withFakeBridge(page);
  await page.goto('/overlay.html');
  await waitForListener(page, 'sentrel:breakglass');
  const discBeating = async () => (await motions(page)).some((m) => m.target === 'div.disc' && m.state === 'running');
  expect(await discBeating()).toBe(true);
  await page.evaluate(() => document.getAnimations().forEach((a) => a.finish()));
  expect(await discBeating()).toBe(false);
  await emit(page, 'sentrel:breakglass', sampleVerdict);
  expect(await discBeating()).toBe(true);
});
