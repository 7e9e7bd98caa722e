import type { StoreApi } from 'zustand';

type ReadableStore<T> = Pick<StoreApi<T>, 'getState' | 'getInitialState' | 'subscribe'>;
type Listener<T> = (state: T, previous: T) => void;

export const pageShown = (): boolean => typeof document === 'undefined' || document.visibilityState !== 'hidden';

/**
 * The store as React components read it: they hear of changes only while the page is
 * shown. A hidden window has no one to draw for, yet every check of the protection loop
 * changes the store several times, and each change would still cost style, layout and
 * script in the web process. Components that missed changes redraw once when the page is
 * shown again. Code outside React (getState, setState, subscribe on the store itself)
 * sees every change as it happens.
 */
export function notifyWhileShown<T>(store: StoreApi<T>): ReadableStore<T> {
  // Each listener that missed a change, with the state it last heard of.
  const missed = new Map<Listener<T>, T>();
  let watchingVisibility = false;

  const catchUp = () => {
    if (!pageShown()) return;
    const pending = [...missed];
    missed.clear();
    for (const [listener, previous] of pending) listener(store.getState(), previous);
  };

  return {
    getState: store.getState,
    getInitialState: store.getInitialState,
    subscribe(listener) {
      if (!watchingVisibility && typeof document !== 'undefined') {
        document.addEventListener('visibilitychange', catchUp);
        watchingVisibility = true;
      }
      const unsubscribe = store.subscribe((state, previous) => {
        if (pageShown()) listener(state, previous);
        else if (!missed.has(listener)) missed.set(listener, previous);
      });
      return () => {
        missed.delete(listener);
        unsubscribe();
      };
    },
  };
}
