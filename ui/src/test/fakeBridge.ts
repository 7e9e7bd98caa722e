import type { NorvaBridge } from '../bridge/norvaBridge';

type Handler = (payload: unknown) => void;

export interface TestBridge {
  bridge: NorvaBridge;
  calls: Array<{ cmd: string; args: Record<string, unknown> | undefined }>;
  opened: string[];
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
}

export type Responder = (args: Record<string, unknown> | undefined) => unknown;

export type Responses = Record<string, Responder | object | string | number | boolean | null>;

export interface TestBridgeOptions {
  /** Answer by command name: a value, or a function of the arguments. */
  responses?: Responses;
  /** Commands not listed in responses reject with this text (as the back end does for unknown names). */
  rejectUnknown?: boolean;
}

const asJson = (value: unknown): unknown => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

/** A scripted bridge object, not yet installed anywhere. */
export function createTestBridge({ responses = {}, rejectUnknown = true }: TestBridgeOptions = {}): TestBridge {
  const listeners = new Map<string, Set<Handler>>();
  const calls: TestBridge['calls'] = [];
  const opened: string[] = [];
  const bridge: NorvaBridge = {
    invoke(cmd, args) {
      calls.push({ cmd, args });
      if (cmd in responses) {
        const answer = responses[cmd];
        try {
          const value = typeof answer === 'function' ? (answer as Responder)(args) : answer;
          // Answers cross the bridge as JSON, so the page never gets back an object it sent.
          return Promise.resolve(value).then(asJson);
        } catch (err) {
          return Promise.reject(String(err));
        }
      }
      return rejectUnknown ? Promise.reject(`unknown command '${cmd}'`) : Promise.resolve(null);
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set<Handler>();
      set.add(handler);
      listeners.set(event, set);
      return Promise.resolve(() => void set.delete(handler));
    },
    openUrl(url) {
      opened.push(url);
      return Promise.resolve();
    },
    window: {
      label: 'main',
      show: () => Promise.resolve(),
      hide: () => Promise.resolve(),
      focus: () => Promise.resolve(),
    },
  };
  return {
    bridge,
    calls,
    opened,
    emit: (event, payload) => listeners.get(event)?.forEach((h) => h(payload)),
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
  };
}

/** Installs a scripted bridge object on window, as the desktop shell would. */
export function installTestBridge(options: TestBridgeOptions = {}): TestBridge {
  const fake = createTestBridge(options);
  window.__NORVA__ = fake.bridge;
  return fake;
}

/** Lets pending promise callbacks (and dynamic imports) settle. */
export async function settle(rounds = 5): Promise<void> {
  for (let i = 0; i < rounds; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}
