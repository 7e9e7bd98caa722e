import { useRef, useState } from 'react';
import { Icon } from '../components/Icon';
import { useDialog } from '../hooks/useDialog';
import { useUiStore } from '../state/uiStore';
import { AccountTab } from './AccountTab';
import { GeneralTab } from './GeneralTab';
import { PermissionsTab } from './PermissionsTab';
import { PrivacyTab } from './PrivacyTab';
import { ProtectionTab } from './ProtectionTab';
import { SETTINGS_TABS, type SettingsTab } from './settingsModel';
import { useSettingsWorkingCopy } from './useSettingsWorkingCopy';

/** The Settings modal. Stays mounted with the dashboard so the chosen tab survives closing. */
export function SettingsDialog() {
  const open = useUiStore((s) => s.settingsOpen);
  const closeSettings = useUiStore((s) => s.closeSettings);
  const [tab, setTab] = useState<SettingsTab>('general');
  const copy = useSettingsWorkingCopy(open);
  const card = useRef<HTMLDivElement>(null);
  useDialog(card, open, closeSettings);

  if (!open) return null;
  const editable = tab === 'general' || tab === 'protection';
  return (
    <div
      className="dialog-layer fade-in"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) closeSettings();
      }}
    >
      <div className="dialog-card settings-card" ref={card} role="dialog" aria-modal="true" aria-labelledby="settings-title" tabIndex={-1}>
        <nav className="settings-tabs" aria-label="Settings sections">
          <h2 id="settings-title" className="settings-title">
            Settings
          </h2>
          {SETTINGS_TABS.map((t) => (
            <button
              key={t.id}
              type="button"
              className={`settings-tab${t.id === tab ? ' is-selected' : ''}`}
              aria-current={t.id === tab ? 'page' : undefined}
              onClick={() => setTab(t.id)}
            >
              {t.label}
            </button>
          ))}
        </nav>
        <div className="settings-main">
          <button type="button" className="icon-btn settings-close" aria-label="Close" onClick={closeSettings}>
            <Icon name="x" size={16} />
          </button>
          {/* Focusable so the keyboard can scroll tabs that hold no controls. */}
          <div className="settings-content" tabIndex={0} role="region" aria-label={SETTINGS_TABS.find((t) => t.id === tab)?.label}>
            {tab === 'general' && <GeneralTab working={copy.working} update={copy.update} />}
            {tab === 'protection' && <ProtectionTab working={copy.working} update={copy.update} />}
            {tab === 'permissions' && <PermissionsTab />}
            {tab === 'privacy' && <PrivacyTab />}
            {tab === 'account' && <AccountTab />}
          </div>
          {editable && (
            <div className="settings-footer">
              <button type="button" className="btn btn-ghost btn-sm" disabled={copy.saving} onClick={() => void copy.reset()}>
                Reset
              </button>
              <button type="button" className="btn btn-accent btn-sm" disabled={copy.saving} onClick={() => void copy.save()}>
                <Icon name="check" size={14} className={copy.saving ? 'spin' : undefined} />
                {copy.saving ? 'Saving…' : 'Save'}
              </button>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
