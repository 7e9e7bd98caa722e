import { useEffect, useState } from 'react';
import { commandApi } from '../bridge/commandApi';
import { toastActions } from '../state/toastStore';
import { useUiStore } from '../state/uiStore';
import type { SentrelSettings } from '../types';
import { resetSettings } from './settingsModel';

export interface SettingsWorkingCopy {
  working: SentrelSettings;
  update(patch: Partial<SentrelSettings>): void;
  saving: boolean;
  save(): Promise<void>;
  reset(): Promise<void>;
}

/**
 * The dialog's working copy: rebuilt from the store at every opening, then
 * replaced by the stored settings. Saving answers the settings as the back
 * end normalised them, which become both the store's and the working copy;
 * a failed save leaves both as they were and says so.
 */
export function useSettingsWorkingCopy(open: boolean): SettingsWorkingCopy {
  const [working, setWorking] = useState<SentrelSettings>(() => useUiStore.getState().settings);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!open) return;
    let live = true;
    setWorking(useUiStore.getState().settings);
    void commandApi.getSettings().then((stored) => {
      useUiStore.getState().setSettings(stored);
      if (live) setWorking(stored);
    });
    return () => {
      live = false;
    };
  }, [open]);

  const persist = async (settings: SentrelSettings) => {
    setSaving(true);
    try {
      const saved = await commandApi.setSettings(settings);
      // The back end answers a fresh copy of what it stored; the very object
      // handed in comes back only as the fallback of a failed save (or
      // outside the desktop app), when nothing was stored.
      if (saved === settings) {
        toastActions.error('Settings not saved');
        return;
      }
      useUiStore.getState().setSettings(saved);
      setWorking(saved);
      toastActions.success('Settings saved');
    } finally {
      setSaving(false);
    }
  };

  return {
    working,
    update: (patch) => setWorking((w) => ({ ...w, ...patch })),
    saving,
    save: () => persist(working),
    reset: () => persist(resetSettings(working)),
  };
}
