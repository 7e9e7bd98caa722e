import { useRef } from 'react';
import { commandApi } from '../bridge/commandApi';
import { Icon } from '../components/Icon';
import { categoryText, percentText, relativeTime } from '../format/format';
import { useDialog } from '../hooks/useDialog';
import { toastActions } from '../state/toastStore';
import type { AlertRecord } from '../types';
import { detailChipClass, hashPreview } from './threatText';

export function ThreatDetailSheet({ alert, onClose }: { alert: AlertRecord; onClose(): void }) {
  const panel = useRef<HTMLDivElement>(null);
  useDialog(panel, true, onClose);

  const report = async () => {
    await commandApi.reportFalsePositive(alert.id);
    // The back end reports in the background; its outcome never comes back.
    toastActions.success('Reported as a false positive');
    onClose();
  };

  return (
    <div
      className="sheet-layer fade-in"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        className="sheet-panel"
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby="threat-sheet-title"
        tabIndex={-1}
      >
        <div className="sheet-top">
          <span className={detailChipClass(alert.verdict)}>{alert.verdict}</span>
          <button type="button" className="icon-btn" aria-label="Close" onClick={onClose}>
            <Icon name="x" size={16} />
          </button>
        </div>
        <h2 id="threat-sheet-title" className="sheet-title">
          {categoryText(alert.category)}
        </h2>
        <p className="sheet-meta mono">
          {percentText(alert.confidence)} confidence · {relativeTime(alert.ts)} · {alert.engine}
        </p>
        <p className="sheet-summary">{alert.summary}</p>
        {alert.recommended_action !== '' && (
          <div className="card-inner sheet-box">
            <div className="sheet-box-heading">Recommended action</div>
            <div>{alert.recommended_action}</div>
          </div>
        )}
        {alert.evidence.length > 0 && (
          <>
            <h3 className="sheet-heading">Evidence</h3>
            <ul className="sheet-evidence">
              {alert.evidence.map((item, i) => (
                <li key={i}>
                  <Icon name="check" size={14} style={{ color: 'var(--color-accent)' }} />
                  <span>{item}</span>
                </li>
              ))}
            </ul>
          </>
        )}
        <div className="sheet-hash mono">
          <Icon name="lock" size={12} /> hash {hashPreview(alert.hash_this)}
        </div>
        <button type="button" className="btn btn-ghost btn-sm" onClick={() => void report()}>
          <Icon name="x" size={14} />
          Report false positive
        </button>
      </div>
    </div>
  );
}
