import { createStore, useStore } from 'zustand';
import { defaultAuth, defaultSettings, defaultStatus, initialProtection } from '../defaults';
import { notifyWhileShown } from './shownStore';
import type {
  AlertRecord,
  AuthState,
  ChatSession,
  ChatTool,
  EgressRow,
  NetworkEvent,
  NetworkState,
  PageId,
  ProtectionState,
  SentrelSettings,
  SentrelStatus,
  UiSupplyChainResult,
  Thought,
  UiChatMessage,
  Verdict,
} from '../types';

// How much of each list the page keeps in memory.
export const LIMITS = {
  alerts: 200,
  phishAlerts: 50,
  thoughts: 60,
  networkEvents: 60,
  chat: 80,
  egress: 200,
} as const;

/** A clipboard alert as the back end announces it; no view shows these yet. */
export interface PhishAlert {
  ts: number;
  url: string;
  reason: string;
  severity: string;
}

export interface UiState {
  status: SentrelStatus;
  settings: SentrelSettings;
  auth: AuthState;
  protection: ProtectionState;
  latestVerdict: Verdict | null;
  alerts: AlertRecord[];
  phishAlerts: PhishAlert[];
  thoughts: Thought[];
  network: NetworkState | null;
  networkEvents: NetworkEvent[];
  chat: UiChatMessage[];
  chatSessions: ChatSession[];
  chatSessionId: string | null;
  supplychain: UiSupplyChainResult | null;
  egress: EgressRow[];
  grade: string | null;
  activePage: PageId;
  sidebarCollapsed: boolean;
  settingsOpen: boolean;
}

export interface UiActions {
  setStatus(s: SentrelStatus): void;
  setSettings(s: SentrelSettings): void;
  setAuth(a: AuthState): void;
  setProtection(p: ProtectionState): void;
  setLatestVerdict(v: Verdict | null): void;
  pushAlert(a: AlertRecord): void;
  setAlerts(list: AlertRecord[]): void;
  pushPhishAlert(a: PhishAlert): void;
  pushThought(t: Thought): void;
  setThoughts(list: Thought[]): void;
  setNetwork(n: NetworkState | null): void;
  pushNetworkEvent(e: NetworkEvent): void;
  setChat(list: UiChatMessage[]): void;
  setChatSessions(list: ChatSession[]): void;
  setChatSessionId(id: string | null): void;
  pushChat(m: UiChatMessage): void;
  updateLastChat(patch: Partial<UiChatMessage>): void;
  appendChatDelta(text: string): void;
  upsertChatTool(t: ChatTool): void;
  setSupplychain(r: UiSupplyChainResult | null): void;
  pushEgress(r: EgressRow): void;
  setEgress(list: EgressRow[]): void;
  setGrade(g: string | null): void;
  setActivePage(id: PageId): void;
  toggleSidebar(): void;
  openSettings(): void;
  closeSettings(): void;
}

export type UiStore = UiState & UiActions;

export function initialUiState(): UiState {
  return {
    status: defaultStatus,
    settings: defaultSettings,
    auth: defaultAuth,
    protection: initialProtection,
    latestVerdict: null,
    alerts: [],
    phishAlerts: [],
    thoughts: [],
    network: null,
    networkEvents: [],
    chat: [],
    chatSessions: [],
    chatSessionId: null,
    supplychain: null,
    egress: [],
    grade: null,
    activePage: 'home',
    sidebarCollapsed: false,
    settingsOpen: false,
  };
}

const first = <T>(list: readonly T[], n: number): T[] => list.slice(0, n);
const last = <T>(list: readonly T[], n: number): T[] => (list.length > n ? list.slice(list.length - n) : list.slice());

/** Applies a change to the last chat message; no-op on an empty conversation. */
function withLastChat(chat: UiChatMessage[], change: (m: UiChatMessage) => UiChatMessage): UiChatMessage[] {
  if (chat.length === 0) return chat;
  const next = chat.slice();
  next[next.length - 1] = change(next[next.length - 1]);
  return next;
}

const uiStore = createStore<UiStore>()((set) => ({
  ...initialUiState(),
  setStatus: (status) => set({ status }),
  setSettings: (settings) => set({ settings }),
  setAuth: (auth) => set((s) => ({ auth, status: { ...s.status, signed_in: auth.signed_in } })),
  setProtection: (protection) => set({ protection }),
  setLatestVerdict: (latestVerdict) => set({ latestVerdict }),
  pushAlert: (a) => set((s) => ({ alerts: first([a, ...s.alerts.filter((x) => x.id !== a.id)], LIMITS.alerts) })),
  setAlerts: (list) => set({ alerts: first(list, LIMITS.alerts) }),
  pushPhishAlert: (a) => set((s) => ({ phishAlerts: first([a, ...s.phishAlerts], LIMITS.phishAlerts) })),
  pushThought: (t) => set((s) => ({ thoughts: first([t, ...s.thoughts], LIMITS.thoughts) })),
  setThoughts: (list) => set({ thoughts: first(list, LIMITS.thoughts) }),
  setNetwork: (network) => set({ network }),
  pushNetworkEvent: (e) => set((s) => ({ networkEvents: first([e, ...s.networkEvents], LIMITS.networkEvents) })),
  setChat: (list) => set({ chat: last(list, LIMITS.chat) }),
  setChatSessions: (chatSessions) => set({ chatSessions }),
  setChatSessionId: (chatSessionId) => set({ chatSessionId }),
  pushChat: (m) => set((s) => ({ chat: last([...s.chat, m], LIMITS.chat) })),
  updateLastChat: (patch) => set((s) => ({ chat: withLastChat(s.chat, (m) => ({ ...m, ...patch })) })),
  appendChatDelta: (text) =>
    set((s) => ({ chat: withLastChat(s.chat, (m) => ({ ...m, content: m.content + text, streaming: true })) })),
  upsertChatTool: (t) =>
    set((s) => ({
      chat: withLastChat(s.chat, (m) => {
        const tools = m.tools ?? [];
        const at = tools.findIndex((x) => x.tool === t.tool);
        const next = at >= 0 ? tools.map((x, i) => (i === at ? t : x)) : [...tools, t];
        return { ...m, tools: next };
      }),
    })),
  setSupplychain: (supplychain) => set({ supplychain }),
  pushEgress: (r) => set((s) => ({ egress: first([r, ...s.egress], LIMITS.egress) })),
  setEgress: (list) => set({ egress: first(list, LIMITS.egress) }),
  setGrade: (grade) => set({ grade }),
  setActivePage: (activePage) => set({ activePage }),
  toggleSidebar: () => set((s) => ({ sidebarCollapsed: !s.sidebarCollapsed })),
  openSettings: () => set({ settingsOpen: true }),
  closeSettings: () => set({ settingsOpen: false }),
}));

const uiStoreWhileShown = notifyWhileShown(uiStore);

/**
 * Reads the store in a component, which redraws on changes while the page is shown;
 * getState, setState and subscribe reach the store itself.
 */
export const useUiStore = Object.assign(
  <T>(selector: (state: UiStore) => T): T => useStore(uiStoreWhileShown, selector),
  uiStore,
);
