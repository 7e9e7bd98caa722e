import { describe, expect, it } from 'vitest';
import { createStreamTracker } from '../chat/streamIds';
import { defaultSettings } from '../defaults';
import { installTestBridge, settle } from '../test/fakeBridge';
import { alert, thought, verdict } from '../test/records';
import { wireEvents } from './eventWiring';
import { useUiStore } from './uiStore';

const store = () => useUiStore.getState();
const status = { active: true, interval_ms: 5000, frames_captured: 3, alerts_count: 1, badge: 'amber', started_at: 10, signed_in: true };

describe('EventBridge wiring', () => {
  it('loads status, thoughts and valid alerts at start-up', async () => {
    installTestBridge({
      responses: {
        sentrel_status: status,
        sentrel_get_thoughts: [thought('old'), thought('new')],
        sentrel_get_alerts: [alert('a1'), { id: 'x', verdict: 'danger' }, null, 'junk', alert('a2')],
      },
    });
    const stop = wireEvents(createStreamTracker('s'));
    await settle();
    expect(store().status).toEqual(status);
    // Newest first, like the thoughts that arrive afterwards.
    expect(store().thoughts.map((t) => t.id)).toEqual(['new', 'old']);
    expect(store().alerts.map((a) => a.id)).toEqual(['a1', 'a2']);
    stop();
  });

  it('keeps the trail newest first when a full start-up trail is followed by live thoughts', async () => {
    const fake = installTestBridge({
      responses: { sentrel_get_thoughts: Array.from({ length: 60 }, (_, i) => thought(`t${i}`)) },
      rejectUnknown: true,
    });
    const stop = wireEvents(createStreamTracker('s'));
    await settle();
    fake.emit('sentrel:thought', thought('live'));
    const ids = store().thoughts.map((t) => t.id);
    expect(ids).toHaveLength(60);
    expect(ids.slice(0, 3)).toEqual(['live', 't59', 't58']);
    // The oldest loaded thought is the one that made room.
    expect(ids.at(-1)).toBe('t1');
    stop();
  });

  it('loads the saved settings at start-up unless the Settings dialog got there first', async () => {
    const saved = { ...defaultSettings, interval_ms: 20_000, proxy_url: 'https://eu.api.norva.example' };
    let answer: (s: unknown) => void = () => {};
    installTestBridge({ responses: { sentrel_get_settings: () => new Promise((resolve) => (answer = resolve)) } });
    const stop = wireEvents(createStreamTracker('s'));
    await settle();
    answer(saved);
    await settle();
    expect(store().settings).toEqual(saved);
    stop();

    useUiStore.setState({ settings: defaultSettings });
    const stopAgain = wireEvents(createStreamTracker('s'));
    await settle();
    const fromDialog = { ...saved, interval_ms: 5000 };
    store().setSettings(fromDialog);
    answer(saved);
    await settle();
    expect(store().settings).toBe(fromDialog);
    stopAgain();
  });

  it('keeps the lists as they were when the start-up loads bring nothing usable', async () => {
    installTestBridge({
      responses: { sentrel_status: status, sentrel_get_thoughts: [], sentrel_get_alerts: [{ id: 'x', verdict: 'safe' }] },
    });
    store().setThoughts([thought('kept')]);
    store().setAlerts([alert('kept')]);
    const stop = wireEvents(createStreamTracker('s'));
    await settle();
    expect(store().thoughts.map((t) => t.id)).toEqual(['kept']);
    expect(store().alerts.map((a) => a.id)).toEqual(['kept']);
    stop();
  });

  it('feeds each event into its store key', async () => {
    const fake = installTestBridge({ rejectUnknown: true });
    const stop = wireEvents(createStreamTracker('s'));
    await settle();
    const v = verdict();
    const events: Array<[string, unknown, () => unknown]> = [
      ['sentrel:verdict', v, () => store().latestVerdict],
      ['sentrel:alert', alert('n'), () => store().alerts[0]],
      ['sentrel:status', status, () => store().status],
      ['sentrel:state', { mode: 'local_only', reason: 'scan budget' }, () => store().protection],
      ['sentrel:thought', thought('t'), () => store().thoughts[0]],
      ['sentrel:network-event', { kind: 'new_device', severity: 'low', text: 'x', ts: 1, vendor: 'V' }, () => store().networkEvents[0]],
      ['sentrel:auth-changed', { signed_in: true, email: 'e', name: 'n' }, () => store().auth],
      ['sentrel:supplychain', { grade: 'B', score: 80, findings: [] }, () => ({ ...store().supplychain, scanned_at: undefined })],
      ['sentrel:egress', { ts: 1, endpoint: 'e', bytes: 2, model: 'm', suppressed: false, reason: '' }, () => store().egress[0]],
    ];
    for (const [event, payload, read] of events) {
      fake.emit(event, payload);
      expect(read(), event).toEqual(payload);
    }
    expect(store().status.signed_in).toBe(true);
    // A finished scan is stamped with the time it arrived.
    expect(store().supplychain?.scanned_at).toBeTypeOf('number');
    stop();
  });

  it('applies chat events of the latest main stream only', async () => {
    const fake = installTestBridge({ rejectUnknown: true });
    const stream = createStreamTracker('s');
    const stop = wireEvents(stream);
    await settle();
    store().setChat([{ role: 'user', content: 'q', ts: 1 }, { role: 'assistant', content: '', ts: 2, streaming: true }]);
    const older = stream.next(1);
    const latest = stream.next(2);

    fake.emit('sentrel:chat-delta', { delta: 'quick-ask text', stream_id: 'qa1-2' });
    fake.emit('sentrel:chat-delta', { delta: 'stale', stream_id: older });
    fake.emit('sentrel:chat-tool', { stream_id: 'qa1-2', tool: 'scan', status: 'running', summary: '' });
    fake.emit('sentrel:chat-done', { model: 'm', stream_id: 'qa1-2' });
    expect(store().chat[1]).toEqual({ role: 'assistant', content: '', ts: 2, streaming: true });

    fake.emit('sentrel:chat-delta', { delta: 'Hi', stream_id: latest });
    fake.emit('sentrel:chat-tool', { stream_id: latest, tool: 'scan', status: 'done', summary: 'Clean' });
    fake.emit('sentrel:chat-done', { model: 'm', stream_id: latest });
    expect(store().chat[1]).toEqual({
      role: 'assistant',
      content: 'Hi',
      ts: 2,
      streaming: false,
      tools: [{ tool: 'scan', status: 'done', summary: 'Clean' }],
    });
    stop();
  });

  it('tear-down ends every subscription and drops start-up answers still on their way', async () => {
    let answerStatus: (s: unknown) => void = () => {};
    const fake = installTestBridge({
      responses: { sentrel_status: () => new Promise((resolve) => (answerStatus = resolve)) },
      rejectUnknown: true,
    });
    const stop = wireEvents(createStreamTracker('s'));
    await settle();
    expect(fake.listenerCount('sentrel:status')).toBe(1);
    stop();
    answerStatus(status);
    await settle();
    fake.emit('sentrel:state', { mode: 'active' });
    expect(fake.listenerCount('sentrel:status')).toBe(0);
    expect(store().status.active).toBe(false);
    expect(store().protection.mode).toBe('off');
  });
});
