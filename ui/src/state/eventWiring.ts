import { commandApi } from '../bridge/commandApi';
import { defaultSettings } from '../defaults';
import { subscribeMany } from '../bridge/bridge';
import { mainChatStream, type StreamTracker } from '../chat/streamIds';
import type { AlertRecord, ChatDelta, ChatDone, ChatToolUpdate } from '../types';
import { freshScan } from '../supply/scanTime';
import { useUiStore } from './uiStore';

/** Stored alerts from the back end; anything else in the answer is dropped. */
export function isAlertRecord(value: unknown): value is AlertRecord {
  return typeof value === 'object' && value !== null && 'id' in value && 'verdict' in value && 'acted' in value;
}

/**
 * Loads the main window's start-up data (status, settings, thoughts, alerts)
 * and follows the back end's events
 * into `UiStore`. Answers the tear-down; results that arrive after it are
 * dropped.
 */
export function wireEvents(chatStream: StreamTracker = mainChatStream): () => void {
  let live = true;
  const store = () => useUiStore.getState();

  void commandApi.status().then((s) => {
    if (live) store().setStatus(s);
  });
  void commandApi.getThoughts().then((list) => {
    // The back end answers oldest first, while the trail (and every thought
    // pushed later) runs newest first: turned round, the latest thought is
    // the fresh top row and the oldest ones are the first to drop off.
    if (live && Array.isArray(list) && list.length > 0) store().setThoughts([...list].reverse());
  });
  void commandApi.getSettings().then((settings) => {
    // The start command's interval and the sign-in address come from here,
    // so they follow the saved settings from the first draw. Settings that
    // the dialog has loaded or saved meanwhile are newer and stay.
    if (live && store().settings === defaultSettings) store().setSettings(settings);
  });
  void commandApi.getAlerts(50).then((list) => {
    const alerts = Array.isArray(list) ? list.filter(isAlertRecord) : [];
    if (live && alerts.length > 0) store().setAlerts(alerts);
  });

  const unsubscribe = subscribeMany([
    ['sentrel:verdict', (p) => store().setLatestVerdict(p)],
    ['sentrel:alert', (p) => store().pushAlert(p)],
    ['sentrel:status', (p) => store().setStatus(p)],
    ['sentrel:state', (p) => store().setProtection(p)],
    ['sentrel:thought', (p) => store().pushThought(p)],
    ['sentrel:network-event', (p) => store().pushNetworkEvent(p)],
    ['sentrel:auth-changed', (p) => store().setAuth(p)],
    [
      'sentrel:chat-delta',
      (p: ChatDelta) => {
        if (chatStream.isLatest(p?.stream_id)) store().appendChatDelta(String(p.delta ?? ''));
      },
    ],
    [
      'sentrel:chat-done',
      (p: ChatDone) => {
        if (chatStream.isLatest(p?.stream_id)) store().updateLastChat({ streaming: false });
      },
    ],
    [
      'sentrel:chat-tool',
      (p: ChatToolUpdate) => {
        if (chatStream.isLatest(p?.stream_id)) {
          store().upsertChatTool({ tool: p.tool, status: p.status, summary: p.summary });
        }
      },
    ],
    // Sent when a scan finishes, so now is its scan time.
    ['sentrel:supplychain', (p) => store().setSupplychain(freshScan(p))],
    ['sentrel:egress', (p) => store().pushEgress(p)],
  ]);

  return () => {
    live = false;
    unsubscribe();
  };
}
