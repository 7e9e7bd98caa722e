import { describe, expect, it } from 'vitest';
import { defaultAuth, defaultSettings, defaultStatus } from '../defaults';
import { installTestBridge } from '../test/fakeBridge';
import { commandApi } from './commandApi';

const settings = { ...defaultSettings, interval_ms: 12_000 };
const chatArgs = { stream_id: 's1-1', session_id: 'x', messages: [{ role: 'user', content: 'hi' }], attach_screen: false };
const askArgs = { stream_id: 'qa1-1', question: 'safe?', attach_screen: true };

// [method call, command, arguments sent, fallback answered on failure]
const TABLE: Array<[string, () => Promise<unknown>, string, unknown, unknown]> = [
  ['start', () => commandApi.start(9000), 'sentrel_start', { interval_ms: 9000 }, defaultStatus],
  ['stop', () => commandApi.stop(), 'sentrel_stop', undefined, defaultStatus],
  ['status', () => commandApi.status(), 'sentrel_status', undefined, defaultStatus],
  ['checkNow', () => commandApi.checkNow(), 'sentrel_check_now', undefined, null],
  ['getAlerts', () => commandApi.getAlerts(50), 'sentrel_get_alerts', { limit: 50 }, []],
  ['getSettings', () => commandApi.getSettings(), 'sentrel_get_settings', undefined, defaultSettings],
  ['setSettings', () => commandApi.setSettings(settings), 'sentrel_set_settings', { settings }, settings],
  ['getAuth', () => commandApi.getAuth(), 'sentrel_get_auth', undefined, defaultAuth],
  ['signOut', () => commandApi.signOut(), 'sentrel_sign_out', undefined, defaultAuth],
  ['machineCheck', () => commandApi.machineCheck(), 'machine_check', undefined, null],
  ['snooze', () => commandApi.snooze(3_600_000), 'sentrel_snooze', { duration_ms: 3_600_000 }, defaultStatus],
  ['getThoughts', () => commandApi.getThoughts(), 'sentrel_get_thoughts', undefined, []],
  ['captureOnce', () => commandApi.captureOnce(), 'sentrel_capture_once', undefined, null],
  ['exportAlerts with a filter', () => commandApi.exportAlerts({ verdict: 'safe' }), 'sentrel_export_alerts', { filter: { verdict: 'safe' } }, ''],
  ['exportAlerts without a filter', () => commandApi.exportAlerts(), 'sentrel_export_alerts', { filter: {} }, ''],
  ['reportFalsePositive', () => commandApi.reportFalsePositive('a1'), 'sentrel_report_false_positive', { id: 'a1' }, undefined],
  ['getEgressLog', () => commandApi.getEgressLog(), 'sentrel_get_egress_log', undefined, []],
  ['networkScan', () => commandApi.networkScan(), 'sentrel_network_scan', undefined, null],
  ['getNetwork', () => commandApi.getNetwork(), 'sentrel_get_network', undefined, null],
  ['chatLoad', () => commandApi.chatLoad('x'), 'sentrel_chat_load', { session_id: 'x' }, []],
  ['chatLoad without a session', () => commandApi.chatLoad(null), 'sentrel_chat_load', { session_id: '' }, []],
  ['chatClear', () => commandApi.chatClear(), 'sentrel_chat_clear', { session_id: '' }, undefined],
  ['chatSessions', () => commandApi.chatSessions(), 'sentrel_chat_sessions', undefined, []],
  ['chatNew', () => commandApi.chatNew(), 'sentrel_chat_new', undefined, ''],
  ['chatDelete', () => commandApi.chatDelete('x'), 'sentrel_chat_delete', { session_id: 'x' }, undefined],
  ['supplychainScan', () => commandApi.supplychainScan(), 'sentrel_supplychain_scan', undefined, null],
  ['getSupplychain', () => commandApi.getSupplychain(), 'sentrel_get_supplychain', undefined, null],
  ['checkPermission', () => commandApi.checkPermission('screen'), 'sentrel_check_permission', { kind: 'screen' }, 'unknown'],
  ['requestPermission', () => commandApi.requestPermission('accessibility'), 'sentrel_request_permission', { kind: 'accessibility' }, 'unknown'],
  ['openSystemSettings', () => commandApi.openSystemSettings('Notifications'), 'sentrel_open_system_settings', { pane: 'Notifications' }, undefined],
  ['relaunch', () => commandApi.relaunch(), 'sentrel_relaunch', undefined, undefined],
  ['quickAskToggle', () => commandApi.quickAskToggle(), 'sentrel_quickask_toggle', undefined, undefined],
];

describe('commandApi', () => {
  it.each<[string, () => Promise<unknown>, string, unknown]>([
    ['quickAsk', () => commandApi.quickAsk(askArgs), 'sentrel_quickask_ask', askArgs],
    ['chatSend', () => commandApi.chatSend(chatArgs), 'sentrel_chat_send', chatArgs],
  ])('%s sends its arguments and tells a started answer from a refusal', async (_name, call, cmd, args) => {
    const fake = installTestBridge({ responses: { [cmd]: null } });
    await expect(call()).resolves.toEqual({ ok: true, value: null });
    expect(fake.calls).toEqual([{ cmd, args }]);

    installTestBridge({ rejectUnknown: true });
    await expect(call()).resolves.toEqual({ ok: false, error: `unknown command '${cmd}'` });
  });

  it('has one method per page command', () => {
    expect(Object.keys(commandApi)).toHaveLength(32);
  });

  it.each(TABLE)('%s calls its command with the back end\'s argument keys', async (_name, call, cmd, args) => {
    const fake = installTestBridge({ responses: { [cmd]: 'answer' } });
    await expect(call()).resolves.toBe('answer');
    expect(fake.calls).toEqual([{ cmd, args }]);
  });

  it.each(TABLE)('%s answers its fallback when the command fails', async (_name, call, _cmd, _args, fallback) => {
    installTestBridge({ rejectUnknown: true });
    await expect(call()).resolves.toEqual(fallback);
  });
});
