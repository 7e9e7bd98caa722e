import { defaultAuth, defaultSettings, defaultStatus } from '../defaults';
import type {
  AlertRecord,
  AuthState,
  ChatMessage,
  ChatSession,
  EgressRow,
  MachineCheckResult,
  NetworkState,
  PermissionAnswer,
  PermissionKind,
  SentrelSettings,
  SentrelStatus,
  SupplyChainResult,
  Thought,
  Verdict,
} from '../types';
import { callCommand, tryCommand } from './bridge';

export interface AlertExportFilter {
  verdict?: string;
  category?: string;
  since_ts?: number;
}

export interface ChatSendArgs {
  stream_id: string;
  session_id: string;
  messages: Array<{ role: string; content: string }>;
  attach_screen: boolean;
  context?: { verdict: string; category: string; summary: string };
}

export interface QuickAskArgs {
  stream_id: string;
  question: string;
  attach_screen: boolean;
}

// Every method but chatSend and quickAsk answers its fallback when the command
// fails, so callers treat whatever comes back as the answer and never see an error.
export const commandApi = {
  start: (ms: number) => callCommand<SentrelStatus>('sentrel_start', defaultStatus, { interval_ms: ms }),
  stop: () => callCommand<SentrelStatus>('sentrel_stop', defaultStatus),
  status: () => callCommand<SentrelStatus>('sentrel_status', defaultStatus),
  checkNow: () => callCommand<Verdict | null>('sentrel_check_now', null),
  getAlerts: (n: number) => callCommand<AlertRecord[]>('sentrel_get_alerts', [], { limit: n }),
  getSettings: () => callCommand<SentrelSettings>('sentrel_get_settings', defaultSettings),
  setSettings: (s: SentrelSettings) => callCommand<SentrelSettings>('sentrel_set_settings', s, { settings: s }),
  getAuth: () => callCommand<AuthState>('sentrel_get_auth', defaultAuth),
  signOut: () => callCommand<AuthState>('sentrel_sign_out', defaultAuth),
  machineCheck: () => callCommand<MachineCheckResult | null>('machine_check', null),
  snooze: (ms: number) => callCommand<SentrelStatus>('sentrel_snooze', defaultStatus, { duration_ms: ms }),
  getThoughts: () => callCommand<Thought[]>('sentrel_get_thoughts', []),
  captureOnce: () => callCommand<Verdict | null>('sentrel_capture_once', null),
  exportAlerts: (f?: AlertExportFilter) => callCommand<string>('sentrel_export_alerts', '', { filter: f ?? {} }),
  reportFalsePositive: (id: string) => callCommand<void>('sentrel_report_false_positive', undefined, { id }),
  getEgressLog: () => callCommand<EgressRow[]>('sentrel_get_egress_log', []),
  networkScan: () => callCommand<NetworkState | null>('sentrel_network_scan', null),
  getNetwork: () => callCommand<NetworkState | null>('sentrel_get_network', null),
  // A refused message gets no answer events, so the chat needs the error to end it.
  chatSend: (a: ChatSendArgs) => tryCommand<null>('sentrel_chat_send', null, { ...a }),
  chatLoad: (id?: string | null) => callCommand<ChatMessage[]>('sentrel_chat_load', [], { session_id: id ?? '' }),
  chatClear: (id?: string | null) => callCommand<void>('sentrel_chat_clear', undefined, { session_id: id ?? '' }),
  chatSessions: () => callCommand<ChatSession[]>('sentrel_chat_sessions', []),
  chatNew: () => callCommand<string>('sentrel_chat_new', ''),
  chatDelete: (id: string) => callCommand<void>('sentrel_chat_delete', undefined, { session_id: id }),
  supplychainScan: () => callCommand<SupplyChainResult | null>('sentrel_supplychain_scan', null),
  getSupplychain: () => callCommand<SupplyChainResult | null>('sentrel_get_supplychain', null),
  checkPermission: (kind: PermissionKind) => callCommand<PermissionAnswer>('sentrel_check_permission', 'unknown', { kind }),
  requestPermission: (kind: PermissionKind) =>
    callCommand<PermissionAnswer>('sentrel_request_permission', 'unknown', { kind }),
  openSystemSettings: (pane: string) => callCommand<void>('sentrel_open_system_settings', undefined, { pane }),
  relaunch: () => callCommand<void>('sentrel_relaunch', undefined),
  quickAskToggle: () => callCommand<void>('sentrel_quickask_toggle', undefined),
  // A refused question gets no answer events, so the panel needs the error to end it.
  quickAsk: (a: QuickAskArgs) => tryCommand<null>('sentrel_quickask_ask', null, { ...a }),
};

export type CommandApi = typeof commandApi;
