import { useCallback, useRef, useState } from 'react';
import { commandApi } from '../bridge/commandApi';
import { useUiStore } from '../state/uiStore';
import type { Verdict } from '../types';

export interface ProtectionControls {
  busy: boolean;
  start(): Promise<void>;
  stop(): Promise<void>;
  snooze(ms: number): Promise<void>;
  checkNow(): Promise<Verdict | null>;
}

/** The Home page's protection actions, sharing one busy flag. */
export function useProtectionControls(): ProtectionControls {
  const running = useRef(0);
  const [busy, setBusy] = useState(false);

  const track = useCallback(async <T>(work: () => Promise<T>): Promise<T> => {
    running.current += 1;
    setBusy(true);
    try {
      return await work();
    } finally {
      running.current -= 1;
      if (running.current === 0) setBusy(false);
    }
  }, []);

  const store = useUiStore.getState;
  return {
    busy,
    start: () => track(async () => store().setStatus(await commandApi.start(store().settings.interval_ms))),
    stop: () => track(async () => store().setStatus(await commandApi.stop())),
    snooze: (ms) => track(async () => store().setStatus(await commandApi.snooze(ms))),
    checkNow: () =>
      track(async () => {
        const verdict = await commandApi.checkNow();
        if (verdict !== null) store().setLatestVerdict(verdict);
        return verdict;
      }),
  };
}
