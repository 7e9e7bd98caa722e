import { isDesktopShell } from './norvaBridge';

// Each wrapper loads its chunk on first use and keeps it. A failed load is
// forgotten so that a later call can try again.
function lazy<T>(load: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | null = null;
  return () => {
    pending ??= load().catch((err: unknown) => {
      pending = null;
      throw err;
    });
    return pending;
  };
}

const loadCommands = lazy(() => import('./chunks/shell-commands'));
const loadEvents = lazy(() => import('./chunks/shell-events'));
const loadUrl = lazy(() => import('./chunks/shell-url'));

const noop = () => {};

export type CommandOutcome<T> = { ok: true; value: T } | { ok: false; error: string };

/** The text of a rejection: the back end rejects with its error text, the shell with an Error. */
function rejectionText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  return String(err);
}

/**
 * Runs a back-end command and tells an answer from a rejection. Never
 * rejects; outside the shell it answers the fallback as the command's answer.
 */
export async function tryCommand<T>(cmd: string, fallback: T, args?: Record<string, unknown>): Promise<CommandOutcome<T>> {
  if (!isDesktopShell()) return { ok: true, value: fallback };
  try {
    const { invoke } = await loadCommands();
    return { ok: true, value: (await invoke(cmd, args)) as T };
  } catch (err) {
    return { ok: false, error: rejectionText(err) };
  }
}

/**
 * Runs a back-end command. Never rejects: outside the shell, or when the
 * command is refused or fails for any reason, it answers the fallback.
 */
export async function callCommand<T>(cmd: string, fallback: T, args?: Record<string, unknown>): Promise<T> {
  const outcome = await tryCommand(cmd, fallback, args);
  return outcome.ok ? outcome.value : fallback;
}

/**
 * Subscribes to a back-end event; answers the function that ends the
 * subscription. Outside the shell, or when subscribing fails, the answer does
 * nothing and the handler is never called.
 */
export async function subscribeEvent<P = unknown>(event: string, handler: (payload: P) => void): Promise<() => void> {
  if (!isDesktopShell()) return noop;
  try {
    const { listen } = await loadEvents();
    const unlisten = await listen(event, (payload) => handler(payload as P));
    if (typeof unlisten !== 'function') return noop;
    return () => {
      try {
        unlisten();
      } catch {
        // The window may already be going away; nothing to undo then.
      }
    };
  } catch {
    return noop;
  }
}

/**
 * Opens a URL with the system's default handler; true when the shell did.
 * In a plain browser it opens a new browsing context and answers false.
 */
export async function openExternal(url: string): Promise<boolean> {
  if (!isDesktopShell()) {
    window.open(url, '_blank', 'noopener,noreferrer');
    return false;
  }
  try {
    const { openUrl } = await loadUrl();
    await openUrl(url);
    return true;
  } catch {
    return false;
  }
}

/**
 * Subscribes to several events at once for a component's lifetime. The
 * returned function ends every subscription, including those whose
 * subscribing is still in flight.
 */
export function subscribeMany(entries: Array<[string, (payload: any) => void]>): () => void {
  let disposed = false;
  const unlisteners: Array<() => void> = [];
  for (const [event, handler] of entries) {
    void subscribeEvent(event, (payload) => {
      if (!disposed) handler(payload);
    }).then((unlisten) => {
      if (disposed) unlisten();
      else unlisteners.push(unlisten);
    });
  }
  return () => {
    disposed = true;
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}
