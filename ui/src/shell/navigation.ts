import { useUiStore } from '../state/uiStore';
import type { PageId } from '../types';

export const PAGE_IDS: readonly PageId[] = ['home', 'threats', 'chat', 'network', 'supply'];

export function isPageId(name: unknown): name is PageId {
  return typeof name === 'string' && (PAGE_IDS as readonly string[]).includes(name);
}

declare global {
  interface Window {
    __norva_navigate?: (view: string) => void;
  }
}

/** The tray's way into the dashboard: a page id, "sentrel" for Home, or "settings". */
export function navigate(view: string): void {
  const store = useUiStore.getState();
  if (view === 'settings') store.openSettings();
  else if (view === 'sentrel') store.setActivePage('home');
  else if (isPageId(view)) store.setActivePage(view);
}

/** The lower-case letters after "page=" in a URL fragment, if any. */
export function pageFromFragment(hash: string): string | null {
  const match = /page=([a-z]+)/.exec(hash);
  return match ? match[1] : null;
}

/** Installs the navigation hook; answers its removal. */
export function installNavigationHook(): () => void {
  window.__norva_navigate = navigate;
  return () => {
    if (window.__norva_navigate === navigate) delete window.__norva_navigate;
  };
}
