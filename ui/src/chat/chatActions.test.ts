import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installTestBridge, settle, type TestBridge } from '../test/fakeBridge';
import { verdict } from '../test/records';
import { useToastStore } from '../state/toastStore';
import { useUiStore } from '../state/uiStore';
import type { ChatSession, UiChatMessage } from '../types';
import { wireEvents } from '../state/eventWiring';
import { deleteSession, historyFor, openSession, sendChat, showChatPage } from './chatActions';
import { mainChatStream } from './streamIds';

const store = () => useUiStore.getState();
const msg = (i: number, extra: Partial<UiChatMessage> = {}): UiChatMessage => ({
  role: i % 2 ? 'assistant' : 'user',
  content: `m${i}`,
  ts: i,
  ...extra,
});
const session = (id: string): ChatSession => ({ id, title: id, created_at: 1, updated_at: 2, message_count: 1 });

function hooks() {
  return { attachScreen: false, clearComposer: vi.fn(), turnAttachOff: vi.fn(), signOut: vi.fn(async () => {}) };
}

describe('historyFor', () => {
  it('sends the last 20 finished messages and never the one still streaming', () => {
    const messages = [...Array.from({ length: 25 }, (_, i) => msg(i)), msg(25, { content: '', streaming: true })];
    const history = historyFor(messages);
    expect(history).toHaveLength(20);
    expect(history[0]).toEqual({ role: 'assistant', content: 'm5' });
    expect(history.at(-1)).toEqual({ role: 'user', content: 'm24' });
  });

  it('keeps only role and content', () => {
    expect(historyFor([{ role: 'user', content: 'hi', ts: 5, tools: [] }])).toEqual([{ role: 'user', content: 'hi' }]);
  });
});

describe('sendChat', () => {
  let fake: TestBridge;
  beforeEach(() => {
    fake = installTestBridge({
      responses: { sentrel_chat_new: 'new-id', sentrel_chat_send: null, sentrel_chat_sessions: [session('new-id')] },
    });
  });
  const sent = () => fake.calls.filter((c) => c.cmd === 'sentrel_chat_send').map((c) => c.args!);

  it.each([[''], ['   '], ['\n\t']])('ignores a blank message %j', async (text) => {
    const h = hooks();
    await expect(sendChat(text, h)).resolves.toBe('ignored');
    expect(h.clearComposer).not.toHaveBeenCalled();
    expect(fake.calls).toEqual([]);
  });

  it('ignores a message while the last answer still streams', async () => {
    store().setChat([msg(0), msg(1, { streaming: true })]);
    await expect(sendChat('again', hooks())).resolves.toBe('ignored');
    expect(store().chat).toHaveLength(2);
  });

  it('"/settings" opens the dialog and adds nothing to the conversation', async () => {
    const h = hooks();
    await expect(sendChat(' /settings ', h)).resolves.toBe('command');
    expect(store().settingsOpen).toBe(true);
    expect(h.clearComposer).toHaveBeenCalled();
    expect(store().chat).toEqual([]);
    expect(sent()).toEqual([]);
  });

  it('"/signout" signs out and says so', async () => {
    const h = hooks();
    await sendChat('/signout', h);
    expect(h.signOut).toHaveBeenCalledTimes(1);
    expect(useToastStore.getState().toasts.map((t) => [t.message, t.variant])).toEqual([['Signed out', 'info']]);
    expect(sent()).toEqual([]);
  });

  it('creates a session first when none is open, and sends the trimmed text with its own stream id', async () => {
    const h = { ...hooks(), attachScreen: true };
    await expect(sendChat('  is this safe?  ', h)).resolves.toBe('sent');
    expect(store().chatSessionId).toBe('new-id');
    expect(store().chat.map((m) => [m.role, m.content, m.streaming ?? false])).toEqual([
      ['user', 'is this safe?', false],
      ['assistant', '', true],
    ]);
    const [args] = sent();
    expect(args).toEqual({
      stream_id: mainChatStream.latest(),
      session_id: 'new-id',
      messages: [{ role: 'user', content: 'is this safe?' }],
      attach_screen: true,
    });
    expect(String(args.stream_id)).toMatch(/^s\d+-\d+$/);
    expect(h.turnAttachOff).toHaveBeenCalled();
    expect(store().chatSessions.map((s) => s.id)).toEqual(['new-id']);
  });

  it('sends without a session when none can be created, with the latest verdict as context', async () => {
    fake = installTestBridge({ responses: { sentrel_chat_new: '', sentrel_chat_send: null, sentrel_chat_sessions: [] } });
    store().setLatestVerdict(verdict({ verdict: 'danger', category: 'phishing', summary: 'Fake bank login.' }));
    await sendChat('what now?', hooks());
    expect(sent()[0]).toMatchObject({
      session_id: '',
      context: { verdict: 'danger', category: 'phishing', summary: 'Fake bank login.' },
    });
    expect(store().chatSessionId).toBeNull();
  });

  it('ends a refused message with the error, and takes the next one', async () => {
    fake = installTestBridge({
      responses: {
        sentrel_chat_new: 'id',
        sentrel_chat_sessions: [],
        sentrel_chat_send: () => {
          throw 'invalid args `messages` for command `sentrel_chat_send`: expected an array';
        },
      },
    });
    await sendChat('is this safe?', hooks());
    expect(store().chat.at(-1)).toMatchObject({
      role: 'assistant',
      content: '\n[error] invalid args `messages` for command `sentrel_chat_send`: expected an array',
      streaming: false,
    });
    expect(await sendChat('again', hooks())).toBe('sent');
  });

  it('carries the 20 latest finished messages of a long conversation', async () => {
    store().setChatSessionId('s');
    store().setChat(Array.from({ length: 25 }, (_, i) => msg(i)));
    await sendChat('next', hooks());
    const messages = sent()[0].messages as Array<{ content: string }>;
    expect(messages).toHaveLength(20);
    expect(messages.at(-1)).toEqual({ role: 'user', content: 'next' });
    expect(messages[0].content).toBe('m6');
  });
});

describe('sessions', () => {
  it.each([
    ['the open one, with others left', 'a', 'a', [session('b'), session('c')], 'b', ['loaded b']],
    ['the open one, with none left', 'a', 'a', [], null, []],
    ['another one', 'a', 'x', [session('a')], 'a', ['kept']],
  ])('deleting %s', async (_case, openId, deleted, remaining, nextOpen, nextChat) => {
    installTestBridge({
      responses: {
        sentrel_chat_delete: null,
        sentrel_chat_sessions: remaining,
        sentrel_chat_load: (args) => [{ role: 'user', content: `loaded ${String(args?.session_id)}`, ts: 1 }],
      },
    });
    store().setChatSessionId(openId);
    store().setChat([{ role: 'user', content: 'kept', ts: 1 }]);
    await deleteSession(deleted);
    expect(store().chatSessionId).toBe(nextOpen);
    expect(store().chat.map((m) => m.content)).toEqual(nextChat);
    expect(store().chatSessions).toEqual(remaining);
  });

  it('a slow load does not overwrite the session the user opened since', async () => {
    const answers: Record<string, (v: unknown) => void> = {};
    installTestBridge({
      responses: { sentrel_chat_load: (args) => new Promise((resolve) => (answers[String(args?.session_id)] = resolve)) },
    });
    const first = openSession('a');
    const second = openSession('b');
    await settle();
    answers.b([{ role: 'user', content: 'from b', ts: 1 }]);
    await second;
    answers.a([{ role: 'user', content: 'from a', ts: 1 }]);
    await first;
    expect(store().chatSessionId).toBe('b');
    expect(store().chat.map((m) => m.content)).toEqual(['from b']);
  });

  it('showing the page opens the current session, else the most recent one', async () => {
    const fake = installTestBridge({
      responses: { sentrel_chat_sessions: [session('recent'), session('old')], sentrel_chat_load: [] },
    });
    await showChatPage(() => true);
    expect(store().chatSessionId).toBe('recent');
    store().setChatSessionId('old');
    await showChatPage(() => true);
    expect(fake.calls.filter((c) => c.cmd === 'sentrel_chat_load').map((c) => c.args)).toEqual([
      { session_id: 'recent' },
      { session_id: 'old' },
    ]);
  });

  it('showing the page again while an answer streams keeps the conversation as it is', async () => {
    const fake = installTestBridge({
      responses: { sentrel_chat_sessions: [session('s')], sentrel_chat_load: [{ role: 'user', content: 'q', ts: 1 }] },
    });
    store().setChatSessionId('s');
    store().setChat([{ role: 'user', content: 'q', ts: 1 }, { role: 'assistant', content: 'Half an ans', ts: 2, streaming: true }]);
    await showChatPage(() => true);
    expect(store().chat.at(-1)).toMatchObject({ content: 'Half an ans', streaming: true });
    expect(fake.calls.some((c) => c.cmd === 'sentrel_chat_load')).toBe(false);
  });

  it.each([
    ['another session is opened', () => openSession('b')],
    ['the open session is deleted', () => deleteSession('a')],
  ])('the rest of a streaming answer stays out of the conversation shown when %s', async (_case, switchAway) => {
    const fake = installTestBridge({
      responses: {
        sentrel_chat_send: null,
        sentrel_chat_delete: null,
        sentrel_chat_sessions: [session('b')],
        sentrel_chat_load: [{ role: 'assistant', content: 'Answer in b.', ts: 1 }],
      },
    });
    const stop = wireEvents(mainChatStream);
    await settle();
    store().setChatSessionId('a');
    await sendChat('Is this link safe?', hooks());
    const streamId = mainChatStream.latest();
    fake.emit('sentrel:chat-delta', { delta: 'It points to', stream_id: streamId });

    await switchAway();
    fake.emit('sentrel:chat-delta', { delta: ' a lookalike domain.', stream_id: streamId });
    fake.emit('sentrel:chat-done', { model: 'm', stream_id: streamId });
    expect(store().chatSessionId).toBe('b');
    expect(store().chat).toEqual([{ role: 'assistant', content: 'Answer in b.', ts: 1 }]);
    stop();
  });
});
