// Records exchanged with the back end, in their JSON form (snake_case keys).

export type VerdictWord = 'safe' | 'suspicious' | 'danger' | (string & {});

export interface Verdict {
  id: string;
  ts: number;
  verdict: VerdictWord;
  confidence: number | null;
  category: string;
  summary: string;
  recommended_action: string;
  evidence: string[];
  intervene: boolean;
  source: string;
  engine: string;
  model: string;
}

export interface AlertRecord extends Verdict {
  acted: string;
  hash_prev: string;
  hash_this: string;
  thumb?: string;
}

export interface Thought {
  id: string;
  icon: string;
  text: string;
  ts: number;
  heartbeat: boolean;
}

export type Badge = 'green' | 'amber' | 'red' | (string & {});

export interface SentrelStatus {
  active: boolean;
  interval_ms: number;
  frames_captured: number;
  alerts_count: number;
  badge: Badge;
  started_at: number | null;
  signed_in: boolean;
}

export interface SentrelSettings {
  interval_ms: number;
  sensitivity: string;
  persona: string;
  proxy_url: string;
  redact_pii: boolean;
  clipboard_guard: boolean;
  voice_alerts: boolean;
  paused: boolean;
  openrouter_key: string;
  vision_model: string;
}

export interface AuthState {
  signed_in: boolean;
  email: string;
  name: string;
}

export type ProtectionMode = 'off' | 'active' | 'local_only' | 'blind' | 'snoozed' | (string & {});

export interface ProtectionState {
  mode: ProtectionMode;
  reason?: string | null;
}

export interface EgressRow {
  ts: number;
  endpoint: string;
  bytes: number;
  model: string;
  suppressed: boolean;
  reason: string;
}

export interface ChatSession {
  id: string;
  title: string;
  created_at: number;
  updated_at: number;
  message_count: number;
}

export interface ChatMessage {
  role: 'user' | 'assistant' | (string & {});
  content: string;
  ts: number;
}

export type ChatToolStatus = 'running' | 'done' | 'error' | (string & {});

export interface ChatTool {
  tool: string;
  status: ChatToolStatus;
  summary: string;
}

/** A chat message as the page keeps it: the stored record plus page-only fields. */
export interface UiChatMessage extends ChatMessage {
  streaming?: boolean;
  tools?: ChatTool[];
}

export interface Device {
  mac: string;
  ip: string;
  vendor: string;
  known: boolean;
  first_seen: number;
}

export interface Port {
  port: number;
  process: string;
}

export interface NetworkState {
  devices: Device[];
  dns_ok: boolean;
  dns_detail: string;
  wifi_secure: boolean;
  wifi_detail: string;
  open_ports: Port[];
  checked_at: number;
}

export interface NetworkEvent {
  kind: string;
  severity: string;
  text: string;
  ts: number;
  vendor: string;
}

export interface SupplyChainFinding {
  ecosystem: string;
  name: string;
  version: string;
  source_path: string;
  severity: string;
  advisory: string;
}

export interface SupplyChainResult {
  grade: string;
  score: number;
  findings: SupplyChainFinding[];
}

/**
 * A supply-chain result as the page keeps it. The back end's result carries
 * no scan time, so the page stamps the moment it received a fresh scan.
 */
export interface UiSupplyChainResult extends SupplyChainResult {
  scanned_at?: number;
}

export interface SecurityCheck {
  id: string;
  name: string;
  description: string;
  status: 'pass' | 'warn' | 'fail' | (string & {});
  value: string;
  recommendation: string;
  weight: number;
}

export interface MachineCheckResult {
  score: number;
  checks: SecurityCheck[];
  summary: string;
  checked_at: number;
}

export interface ChatDelta {
  delta: string;
  stream_id: string;
}

export interface ChatDone {
  model: string;
  stream_id: string;
}

export interface ChatToolUpdate extends ChatTool {
  stream_id: string;
}

export interface AuthError {
  reason: string;
}

export type PermissionKind = 'screen' | 'accessibility' | 'notifications';
export type PermissionAnswer = 'granted' | 'prompt' | 'unknown' | (string & {});

export type PageId = 'home' | 'threats' | 'chat' | 'network' | 'supply';
