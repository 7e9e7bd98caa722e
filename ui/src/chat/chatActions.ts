import { commandApi, type ChatSendArgs } from '../bridge/commandApi';
import { toastActions } from '../state/toastStore';
import { useUiStore } from '../state/uiStore';
import type { UiChatMessage } from '../types';
import { mainChatStream } from './streamIds';

/** How many finished messages a request carries as context. */
export const HISTORY_LIMIT = 20;

const store = () => useUiStore.getState();

/** The conversation sent with a request: the last finished messages, oldest first. */
export function historyFor(messages: UiChatMessage[]): ChatSendArgs['messages'] {
  return messages
    .filter((m) => !m.streaming)
    .slice(-HISTORY_LIMIT)
    .map(({ role, content }) => ({ role, content }));
}

export function isStreaming(messages: UiChatMessage[]): boolean {
  return messages.at(-1)?.streaming === true;
}

/** Loads a session's messages unless the user has moved on to another one meanwhile. */
async function loadInto(id: string): Promise<void> {
  const messages = await commandApi.chatLoad(id);
  if (store().chatSessionId === id) store().setChat(messages);
}

export async function reloadSessions(): Promise<void> {
  store().setChatSessions(await commandApi.chatSessions());
}

/**
 * What the Chat page does when it is shown: reload the sessions and open the
 * current session, else the most recent one. A conversation whose answer is
 * still streaming is left as it is: the stored copy does not have the answer
 * yet, and the rest of it would be appended to the wrong message.
 */
export async function showChatPage(isLive: () => boolean): Promise<void> {
  const sessions = await commandApi.chatSessions();
  if (!isLive()) return;
  store().setChatSessions(sessions);
  const id = store().chatSessionId ?? sessions[0]?.id ?? null;
  if (id === null || isStreaming(store().chat)) return;
  store().setChatSessionId(id);
  const messages = await commandApi.chatLoad(id);
  if (isLive() && store().chatSessionId === id) store().setChat(messages);
}

/**
 * Shows another conversation in place of the open one. An answer still
 * streaming belongs to the conversation it was asked in, so the rest of it
 * is not appended to whatever this one shows last.
 */
function switchSession(id: string | null): void {
  mainChatStream.forget();
  store().setChatSessionId(id);
}

export async function openSession(id: string): Promise<void> {
  if (store().chatSessionId === id) return;
  switchSession(id);
  await loadInto(id);
}

/** Starts an empty conversation; without a new id the page chats without a session. */
export async function newChat(): Promise<void> {
  const id = await commandApi.chatNew();
  switchSession(id || null);
  store().setChat([]);
  if (id) await reloadSessions();
}

export async function deleteSession(id: string): Promise<void> {
  await commandApi.chatDelete(id);
  const sessions = await commandApi.chatSessions();
  store().setChatSessions(sessions);
  if (store().chatSessionId !== id) return;
  const next = sessions[0];
  if (next) {
    switchSession(next.id);
    await loadInto(next.id);
  } else {
    switchSession(null);
    store().setChat([]);
  }
}

export type SendOutcome = 'ignored' | 'command' | 'sent';

export interface SendHooks {
  attachScreen: boolean;
  clearComposer(): void;
  turnAttachOff(): void;
  signOut(): Promise<void>;
}

/**
 * Sends one message of the main chat. The answer comes back only as events
 * carrying the stream id made here (see eventWiring).
 */
export async function sendChat(input: string, hooks: SendHooks): Promise<SendOutcome> {
  const text = input.trim();
  if (text === '' || isStreaming(store().chat)) return 'ignored';
  hooks.clearComposer();

  if (text === '/settings') {
    store().openSettings();
    return 'command';
  }
  if (text === '/signout') {
    await hooks.signOut();
    toastActions.info('Signed out');
    return 'command';
  }

  let session = store().chatSessionId;
  if (session === null) {
    const id = await commandApi.chatNew();
    if (id) {
      store().setChatSessionId(id);
      session = id;
    }
  }

  const now = Date.now();
  store().pushChat({ role: 'user', content: text, ts: now });
  store().pushChat({ role: 'assistant', content: '', ts: now, streaming: true });
  const streamId = mainChatStream.next();
  const latest = store().latestVerdict;

  const outcome = await commandApi.chatSend({
    stream_id: streamId,
    session_id: session ?? '',
    messages: historyFor(store().chat),
    attach_screen: hooks.attachScreen,
    ...(latest ? { context: { verdict: latest.verdict, category: latest.category, summary: latest.summary } } : {}),
  });
  // A refused message ends its answer with the error, as a failed stream does.
  if (!outcome.ok && mainChatStream.isLatest(streamId)) {
    store().appendChatDelta(`\n[error] ${outcome.error}`);
    store().updateLastChat({ streaming: false });
  }
  hooks.turnAttachOff();
  // Titles and times of the sessions change with the new message.
  await reloadSessions();
  return 'sent';
}
