import { describe, expect, it, vi } from 'vitest';
import { installTestBridge, settle } from '../test/fakeBridge';
import { callCommand, openExternal, subscribeEvent, subscribeMany, tryCommand } from './bridge';
import { isDesktopShell } from './norvaBridge';

describe('outside the desktop shell', () => {
  it('answers every command with its fallback and never subscribes', async () => {
    expect(isDesktopShell()).toBe(false);
    const fallback = { x: 1 };
    await expect(callCommand('sentrel_status', fallback)).resolves.toBe(fallback);
    await expect(tryCommand('sentrel_status', fallback)).resolves.toEqual({ ok: true, value: fallback });
    const handler = vi.fn();
    const unlisten = await subscribeEvent('sentrel:status', handler);
    expect(() => unlisten()).not.toThrow();
    expect(handler).not.toHaveBeenCalled();
  });

  it('opens links in a new browsing context without opener and answers false', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await expect(openExternal('https://api.norva.example/signin')).resolves.toBe(false);
    expect(open).toHaveBeenCalledWith('https://api.norva.example/signin', '_blank', 'noopener,noreferrer');
  });
});

describe('inside the desktop shell', () => {
  it('passes the arguments through, and none when absent', async () => {
    const fake = installTestBridge({ responses: { a: 'A', b: 'B' } });
    expect(isDesktopShell()).toBe(true);
    await expect(callCommand('a', '', { limit: 5 })).resolves.toBe('A');
    await expect(callCommand('b', '')).resolves.toBe('B');
    expect(fake.calls).toEqual([
      { cmd: 'a', args: { limit: 5 } },
      { cmd: 'b', args: undefined },
    ]);
  });

  it.each([
    ['rejects with an error text', () => Promise.reject('lock: poisoned'), 'lock: poisoned'],
    ['is refused by the shell', () => Promise.reject(new Error('not allowed')), 'not allowed'],
    ['throws before answering', () => {
      throw new Error('bridge broken');
    }, 'bridge broken'],
  ])('answers the fallback when the command %s, and tryCommand reports why', async (_case, invoke, error) => {
    const fake = installTestBridge();
    fake.bridge.invoke = invoke as typeof fake.bridge.invoke;
    await expect(callCommand('sentrel_status', 'fallback')).resolves.toBe('fallback');
    await expect(tryCommand('sentrel_status', 'fallback')).resolves.toEqual({ ok: false, error });
  });

  it('delivers each event payload alone until unsubscribed', async () => {
    const fake = installTestBridge();
    const handler = vi.fn();
    const unlisten = await subscribeEvent('sentrel:thought', handler);
    fake.emit('sentrel:thought', { id: 't' });
    unlisten();
    fake.emit('sentrel:thought', { id: 'u' });
    expect(handler.mock.calls).toEqual([[{ id: 't' }]]);
  });

  it('answers an inert unsubscribe when listening fails', async () => {
    const fake = installTestBridge();
    fake.bridge.listen = () => Promise.reject('listen refused');
    const unlisten = await subscribeEvent('sentrel:thought', vi.fn());
    expect(() => unlisten()).not.toThrow();
  });

  it('reports whether the shell opened a URL', async () => {
    const fake = installTestBridge();
    await expect(openExternal('https://a.example')).resolves.toBe(true);
    fake.bridge.openUrl = () => Promise.reject('not permitted');
    await expect(openExternal('https://b.example')).resolves.toBe(false);
    expect(fake.opened).toEqual(['https://a.example']);
  });

  it('subscribeMany ends subscriptions that complete after tear-down', async () => {
    const fake = installTestBridge();
    const handler = vi.fn();
    const stop = subscribeMany([['sentrel:status', handler]]);
    stop();
    await settle();
    expect(fake.listenerCount('sentrel:status')).toBe(0);
    fake.emit('sentrel:status', {});
    expect(handler).not.toHaveBeenCalled();
  });
});
