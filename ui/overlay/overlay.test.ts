// @vitest-environment node
import { JSDOM } from 'jsdom';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { buildOverlayHtml } from '../build/overlay-page.ts';
import { createTestBridge, settle, type TestBridge } from '../src/test/fakeBridge';

let html = '';

beforeAll(async () => {
  html = await buildOverlayHtml();
});

/** Loads the built overlay page, running its inline script as a browser would. */
function loadOverlay(fake?: TestBridge) {
  const dom = new JSDOM(html, {
    runScripts: 'dangerously',
    beforeParse(window) {
      if (fake) (window as unknown as Window).__NORVA__ = fake.bridge;
    },
  });
  const doc = dom.window.document;
  return {
    doc,
    text: (id: string) => doc.getElementById(id)!.textContent,
    click: (id: string) => doc.getElementById(id)!.click(),
    press: (key: string) => doc.dispatchEvent(new dom.window.KeyboardEvent('keydown', { key, bubbles: true })),
  };
}

describe('overlay page', () => {
  it('is self-contained: one inline script, an inline style, nothing loaded from elsewhere', () => {
    expect(html.match(/<script/g)).toHaveLength(1);
    expect(html).not.toMatch(/<script[^>]*\ssrc=/);
    expect(html).not.toMatch(/<link[^>]*stylesheet/);
    expect(html).toContain('<style>');
    expect(html).not.toMatch(/@import|@font-face|https?:\/\/(?!www\.w3\.org)/);
    expect(html).toContain('<title>NORVA Cybersecurity Agent — Stop</title>');
  });

  it.each([
    [{ category: 'tech_support_scam', confidence: 0.934 }, 'tech support scam  ·  confidence 93%'],
    [{ category: 'none', confidence: 1 }, 'threat  ·  confidence 100%'],
    [{ category: '', confidence: null }, 'threat'],
    [{ confidence: 0.5 }, 'threat  ·  confidence 50%'],
    [{ category: 'phishing' }, 'phishing'],
  ])('fills the meta line from %j', async (verdict, meta) => {
    const fake = createTestBridge();
    const page = loadOverlay(fake);
    await settle();
    fake.emit('sentrel:breakglass', verdict);
    expect(page.text('meta')).toBe(meta);
  });

  it('replaces only the texts that a verdict carries, and shows them as text', async () => {
    const fake = createTestBridge();
    const page = loadOverlay(fake);
    await settle();
    fake.emit('sentrel:breakglass', { summary: '<img src=x onerror=alert(1)>', recommended_action: 'Hang up.', category: 'x' });
    fake.emit('sentrel:breakglass', { summary: '', recommended_action: '', category: 'y' });
    fake.emit('sentrel:breakglass', null);
    expect(page.text('summary')).toBe('<img src=x onerror=alert(1)>');
    expect(page.doc.querySelector('#summary img')).toBeNull();
    expect(page.text('action')).toBe('Hang up.');
    expect(page.text('meta')).toBe('y');
  });

  it.each([
    ['the Dismiss button', (p: ReturnType<typeof loadOverlay>) => p.click('dismiss')],
    ['the continue button', (p: ReturnType<typeof loadOverlay>) => p.click('continue')],
    ['Escape', (p: ReturnType<typeof loadOverlay>) => p.press('Escape')],
  ])('%s dismisses through the back end', async (_name, act) => {
    const fake = createTestBridge({ responses: { sentrel_dismiss_overlay: null } });
    const page = loadOverlay(fake);
    act(page);
    page.press('Enter');
    await settle();
    expect(fake.calls).toEqual([{ cmd: 'sentrel_dismiss_overlay', args: undefined }]);
  });

  it('hides its own window when the dismiss command fails', async () => {
    const fake = createTestBridge({ responses: {}, rejectUnknown: true });
    const hide = vi.spyOn(fake.bridge.window, 'hide');
    loadOverlay(fake).click('dismiss');
    await settle();
    expect(hide).toHaveBeenCalledTimes(1);
  });

  it('survives a failing fallback and a bridge that cannot subscribe', async () => {
    const fake = createTestBridge({ rejectUnknown: true });
    fake.bridge.window.hide = () => Promise.reject('refused as well');
    fake.bridge.listen = () => {
      throw new Error('no events here');
    };
    const page = loadOverlay(fake);
    page.click('dismiss');
    await settle();
    expect(page.text('summary')).toBe('Sentrel spotted something dangerous on your screen.');
  });

  it('keeps its stock texts and does nothing on dismiss outside the shell', () => {
    const page = loadOverlay();
    expect(() => page.click('dismiss')).not.toThrow();
    expect(page.text('summary')).toBe('Sentrel spotted something dangerous on your screen.');
    expect(page.text('action')).toBe('Stop and verify before you continue.');
    expect(page.text('meta')).toBe('');
  });
});
