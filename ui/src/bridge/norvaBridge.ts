// The page-side bridge object that the desktop shell defines at document
// start. Pages never reach it directly except through the three chunks in
// ./chunks, which the wrappers in ./bridge.ts load on first use.
export interface NorvaWindowHandle {
  label: string;
  show(): Promise<void>;
  hide(): Promise<void>;
  focus(): Promise<void>;
}

export interface NorvaBridge {
  /** Resolves with the command's JSON result; rejects with the error text. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Resolves with a function that ends the subscription. */
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  /** Rejects when the shell refuses or fails to open the URL. */
  openUrl(url: string): Promise<void>;
  window: NorvaWindowHandle;
}

declare global {
  interface Window {
    __NORVA__?: NorvaBridge;
  }
}

export function isDesktopShell(): boolean {
  return typeof window !== 'undefined' && window.__NORVA__ != null;
}
