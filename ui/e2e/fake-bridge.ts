// A scripted stand-in for the desktop shell's bridge object, injected with
// page.addInitScript before any page script runs. It answers commands from a
// table (or a few built-in behaviours that mimic the back end), records every
// call, and lets a test push events into the page.
//
// installFakeBridge is serialised into the page: it must not use anything
// from this module's scope.

export interface FakeBridgeConfig {
  label?: string;
  /** Fixed answers by command name. */
  responses?: Record<string, unknown>;
  /** Commands that reject with the given error text. */
  rejects?: Record<string, string>;
  /** Pieces of the streamed chat and quick-ask answers. */
  answerTokens?: string[];
  /** Permission answers by kind for the check and request commands ("prompt" when absent). */
  permissions?: Record<string, string>;
  /** The signed-in account that sentrel_get_auth answers until a sign-out. */
  auth?: { signed_in: boolean; email: string; name: string };
  tokenDelayMs?: number;
}

export interface FakeCall {
  cmd: string;
  args: Record<string, unknown> | undefined;
}

export function installFakeBridge(config: FakeBridgeConfig): void {
  type Handler = (payload: unknown) => void;
  const listeners = new Map<string, Set<Handler>>();
  const calls: Array<{ cmd: string; args: unknown }> = [];
  const opened: string[] = [];
  const windowOps: string[] = [];
  const responses: Record<string, unknown> = { ...(config.responses ?? {}) };
  const rejects: Record<string, string> = { ...(config.rejects ?? {}) };
  const tokens = config.answerTokens ?? ['Nothing ', 'here ', 'looks ', 'risky.'];
  const tokenDelay = config.tokenDelayMs ?? 80;
  let thoughtSeq = 0;

  const emit = (event: string, payload: unknown) => {
    for (const handler of [...(listeners.get(event) ?? [])]) handler(JSON.parse(JSON.stringify(payload)));
  };
  const later = (fn: () => void, ms = 0) => setTimeout(fn, ms);
  const thought = (icon: string, text: string) => ({
    id: `th-${++thoughtSeq}`,
    icon,
    text,
    ts: Date.now(),
    heartbeat: false,
  });

  let status = {
    active: false,
    interval_ms: 8000,
    frames_captured: 0,
    alerts_count: 0,
    badge: 'green',
    started_at: null as number | null,
    signed_in: (config.auth ?? { signed_in: false }).signed_in,
  };

  const stream = (streamId: string) => {
    tokens.forEach((delta, i) => later(() => emit('sentrel:chat-delta', { delta, stream_id: streamId }), tokenDelay * (i + 1)));
    later(() => emit('sentrel:chat-done', { model: 'sonnet', stream_id: streamId }), tokenDelay * (tokens.length + 1));
  };

  let auth = config.auth ?? { signed_in: false, email: '', name: '' };

  const builtins: Record<string, (args: any) => unknown> = {
    sentrel_get_auth: () => auth,
    sentrel_check_permission: (args) => config.permissions?.[args.kind] ?? 'prompt',
    sentrel_request_permission: (args) => config.permissions?.[args.kind] ?? 'prompt',
    sentrel_open_system_settings: () => null,
    sentrel_sign_out: () => {
      auth = { signed_in: false, email: '', name: '' };
      status = { ...status, signed_in: false };
      later(() => {
        emit('sentrel:auth-changed', auth);
        emit('sentrel:status', status);
      });
      return auth;
    },
    sentrel_status: () => status,
    sentrel_start: (args) => {
      const interval = Math.min(120000, Math.max(2000, Number(args.interval_ms)));
      status = { ...status, active: true, badge: 'amber', interval_ms: interval, started_at: Date.now() };
      later(() => {
        emit('sentrel:state', { mode: 'active', reason: null });
        emit('sentrel:thought', thought('shield', 'Protection on — watching your screen and network.'));
        emit('sentrel:status', status);
      });
      return status;
    },
    sentrel_stop: () => {
      status = { ...status, active: false, badge: 'green', started_at: null };
      later(() => {
        emit('sentrel:state', { mode: 'off', reason: null });
        emit('sentrel:thought', thought('shield', 'Protection turned off.'));
        emit('sentrel:status', status);
      });
      return status;
    },
    sentrel_chat_send: (args) => {
      stream(String(args.stream_id));
      return null;
    },
    sentrel_quickask_ask: (args) => {
      stream(String(args.stream_id));
      return null;
    },
    sentrel_quickask_toggle: () => {
      windowOps.push('toggle');
      return null;
    },
    sentrel_dismiss_overlay: () => null,
  };

  const bridge = {
    invoke(cmd: string, args?: Record<string, unknown>) {
      calls.push({ cmd, args: args === undefined ? undefined : JSON.parse(JSON.stringify(args)) });
      if (cmd in rejects) return Promise.reject(rejects[cmd]);
      if (cmd in responses) return Promise.resolve(JSON.parse(JSON.stringify(responses[cmd] ?? null)));
      const builtin = builtins[cmd];
      if (builtin) return Promise.resolve(builtin(args ?? {}));
      return Promise.reject(`unknown command '${cmd}'`);
    },
    listen(event: string, handler: Handler) {
      const set = listeners.get(event) ?? new Set<Handler>();
      set.add(handler);
      listeners.set(event, set);
      return Promise.resolve(() => {
        set.delete(handler);
      });
    },
    openUrl(url: string) {
      opened.push(url);
      return Promise.resolve();
    },
    window: {
      label: config.label ?? 'main',
      show: () => (windowOps.push('show'), Promise.resolve()),
      hide: () => (windowOps.push('hide'), Promise.resolve()),
      focus: () => (windowOps.push('focus'), Promise.resolve()),
    },
  };

  (window as any).__NORVA__ = bridge;
  (window as any).__fake = {
    calls,
    opened,
    windowOps,
    emit,
    respond: (cmd: string, value: unknown) => {
      delete rejects[cmd];
      responses[cmd] = value;
    },
    reject: (cmd: string, text: string) => {
      rejects[cmd] = text;
    },
    listenerCount: (event: string) => listeners.get(event)?.size ?? 0,
  };
}
