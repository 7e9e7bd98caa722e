import { useCallback, useEffect, useState } from 'react';
import { commandApi } from '../bridge/commandApi';
import type { PermissionAnswer, PermissionKind } from '../types';
import { PLATFORM_WORDS } from '../platformWords';

const PERMISSION_ROWS: ReadonlyArray<{ kind: PermissionKind; label: string; hint: string; pane: string }> = [
  { kind: 'screen', label: 'Screen Recording', hint: 'Required for the agent to see and analyse your screen.', pane: 'Privacy_ScreenCapture' },
  { kind: 'accessibility', label: 'Accessibility', hint: 'Lets the agent know which app is in front for context.', pane: 'Privacy_Accessibility' },
  { kind: 'notifications', label: 'Notifications', hint: 'So we can warn you the instant something dangerous appears.', pane: 'Notifications' },
];

export function PermissionsTab() {
  const [answers, setAnswers] = useState<Partial<Record<PermissionKind, PermissionAnswer>>>({});

  const checkAll = useCallback(async (isLive: () => boolean = () => true) => {
    const results = await Promise.all(PERMISSION_ROWS.map((row) => commandApi.checkPermission(row.kind)));
    if (isLive()) setAnswers(Object.fromEntries(PERMISSION_ROWS.map((row, i) => [row.kind, results[i]])));
  }, []);

  useEffect(() => {
    let live = true;
    void checkAll(() => live);
    return () => {
      live = false;
    };
  }, [checkAll]);

  const allow = async (kind: PermissionKind, pane: string) => {
    const answer = await commandApi.requestPermission(kind);
    if (answer !== 'granted') await commandApi.openSystemSettings(pane);
    await checkAll();
  };

  return (
    <div className="permission-rows">
      {PERMISSION_ROWS.map((row) => {
        const granted = answers[row.kind] === 'granted';
        return (
          <div key={row.kind} className="permission-row">
            <div className="permission-text">
              <div className="permission-label">
                {row.label}{' '}
                <span className={`chip ${granted ? 'chip-safe' : 'chip-neutral'}`}>{granted ? 'granted' : 'not granted'}</span>
              </div>
              <div className="permission-hint">{row.hint}</div>
            </div>
            {!granted && (
              <button
                type="button"
                className="btn btn-accent btn-sm"
                aria-label={`Allow ${row.label}`}
                onClick={() => void allow(row.kind, row.pane)}
              >
                Allow
              </button>
            )}
          </div>
        );
      })}
      {PLATFORM_WORDS.screenAccessNeedsRestart && (
        <p className="permission-note">
          Screen Recording needs an app restart after granting.{' '}
          <button type="button" className="btn-link" onClick={() => void commandApi.relaunch()}>
            Restart now
          </button>
        </p>
      )}
    </div>
  );
}
