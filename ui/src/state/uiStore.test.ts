import { beforeEach, describe, expect, it } from 'vitest';
import { alert, thought } from '../test/records';
import type { NetworkEvent } from '../types';
import { useUiStore } from './uiStore';

const store = () => useUiStore.getState();

const netEvent = (i: number): NetworkEvent => ({ kind: 'new_device', severity: 'low', text: `e${i}`, ts: i, vendor: 'V' });
const egress = (i: number) => ({ ts: i, endpoint: 'x', bytes: 1, model: 'm', suppressed: false, reason: '' });

describe('UiStore lists keep their newest entries up to their limit', () => {
  it.each([
    { name: 'alerts', push: (i: number) => store().pushAlert(alert(`a${i}`)), limit: 200, read: () => store().alerts.map((a) => a.id), id: (i: number) => `a${i}` },
    { name: 'thoughts', push: (i: number) => store().pushThought(thought(`t${i}`)), limit: 60, read: () => store().thoughts.map((t) => t.id), id: (i: number) => `t${i}` },
    { name: 'networkEvents', push: (i: number) => store().pushNetworkEvent(netEvent(i)), limit: 60, read: () => store().networkEvents.map((e) => e.text), id: (i: number) => `e${i}` },
    { name: 'egress', push: (i: number) => store().pushEgress(egress(i)), limit: 200, read: () => store().egress.map((r) => String(r.ts)), id: (i: number) => String(i) },
  ])('$name: pushing one past $limit drops the oldest and keeps the newest first', ({ push, limit, read, id }) => {
    for (let i = 1; i <= limit + 1; i++) push(i);
    const list = read();
    expect(list).toHaveLength(limit);
    expect(list[0]).toBe(id(limit + 1));
    expect(list).not.toContain(id(1));
    expect(list.at(-1)).toBe(id(2));
  });

  it('an alert already in the list moves to the front instead of appearing twice', () => {
    store().setAlerts([alert('a'), alert('b'), alert('c')]);
    store().pushAlert(alert('c', { summary: 'updated' }));
    expect(store().alerts.map((a) => a.id)).toEqual(['c', 'a', 'b']);
    expect(store().alerts[0].summary).toBe('updated');
  });

  it('setters keep the head of long lists, chat keeps the tail', () => {
    store().setAlerts(Array.from({ length: 250 }, (_, i) => alert(`a${i}`)));
    store().setThoughts(Array.from({ length: 70 }, (_, i) => thought(`t${i}`)));
    store().setChat(Array.from({ length: 90 }, (_, i) => ({ role: 'user', content: `m${i}`, ts: i })));
    expect(store().alerts.map((a) => a.id).slice(0, 1)).toEqual(['a0']);
    expect(store().alerts).toHaveLength(200);
    expect(store().thoughts[0].id).toBe('t0');
    expect(store().thoughts).toHaveLength(60);
    expect(store().chat).toHaveLength(80);
    expect(store().chat[0].content).toBe('m10');
    expect(store().chat.at(-1)?.content).toBe('m89');
  });
});

describe('UiStore chat actions', () => {
  beforeEach(() => {
    store().setChat([
      { role: 'user', content: 'hi', ts: 1 },
      { role: 'assistant', content: '', ts: 2, streaming: true },
    ]);
  });

  it('appends deltas to the last message and keeps it streaming', () => {
    store().appendChatDelta('Hel');
    store().appendChatDelta('lo');
    expect(store().chat[1]).toMatchObject({ content: 'Hello', streaming: true });
    expect(store().chat[0].content).toBe('hi');
  });

  it('merges a patch into the last message only', () => {
    store().updateLastChat({ streaming: false });
    expect(store().chat[1].streaming).toBe(false);
    expect(store().chat[0]).toEqual({ role: 'user', content: 'hi', ts: 1 });
  });

  it('replaces a tool entry by name and appends new ones', () => {
    store().upsertChatTool({ tool: 'scan', status: 'running', summary: '' });
    store().upsertChatTool({ tool: 'net', status: 'running', summary: 'Checking' });
    store().upsertChatTool({ tool: 'scan', status: 'done', summary: 'Screen is clean' });
    expect(store().chat[1].tools).toEqual([
      { tool: 'scan', status: 'done', summary: 'Screen is clean' },
      { tool: 'net', status: 'running', summary: 'Checking' },
    ]);
  });

  it('keeps the last 80 messages while an answer streams in', () => {
    for (let i = 0; i < 100; i++) store().pushChat({ role: 'user', content: `q${i}`, ts: i });
    store().pushChat({ role: 'assistant', content: '', ts: 200, streaming: true });
    store().appendChatDelta('answer');
    expect(store().chat).toHaveLength(80);
    expect(store().chat.at(-1)).toMatchObject({ content: 'answer', streaming: true });
  });

  it.each([
    ['appendChatDelta', () => store().appendChatDelta('x')],
    ['updateLastChat', () => store().updateLastChat({ streaming: false })],
    ['upsertChatTool', () => store().upsertChatTool({ tool: 't', status: 'done', summary: '' })],
  ])('%s on an empty conversation changes nothing', (_name, act) => {
    store().setChat([]);
    act();
    expect(store().chat).toEqual([]);
  });
});

describe('UiStore state setters', () => {
  it('setAuth carries the sign-in into the status', () => {
    store().setStatus({ ...store().status, active: true, frames_captured: 5 });
    store().setAuth({ signed_in: true, email: 'a@b.c', name: 'A' });
    expect(store().status).toMatchObject({ active: true, frames_captured: 5, signed_in: true });
    store().setAuth({ signed_in: false, email: '', name: '' });
    expect(store().status.signed_in).toBe(false);
  });

  it('toggles the sidebar and the settings dialog', () => {
    store().toggleSidebar();
    store().openSettings();
    expect(store()).toMatchObject({ sidebarCollapsed: true, settingsOpen: true });
    store().toggleSidebar();
    store().closeSettings();
    expect(store()).toMatchObject({ sidebarCollapsed: false, settingsOpen: false });
  });
});
