import { useState } from 'react';
import { commandApi } from '../bridge/commandApi';
import { Card } from '../components/Card';
import { EmptyState } from '../components/EmptyState';
import { Icon } from '../components/Icon';
import { PageBody } from '../components/PageBody';
import { PageHeader } from '../components/PageHeader';
import { capitalise } from '../components/SegmentedControl';
import { categoryText, percentText, relativeTime } from '../format/format';
import { toastActions } from '../state/toastStore';
import { useUiStore } from '../state/uiStore';
import type { AlertRecord } from '../types';
import { ThreatDetailSheet } from './ThreatDetailSheet';
import { emptyTitle, filterAlerts, THREAT_FILTERS, verdictColor, type ThreatFilter } from './threatText';

/** Exports the alerts of one filter and tells the user where they went. */
export async function exportThreats(filter: ThreatFilter): Promise<void> {
  const path = await commandApi.exportAlerts({ verdict: filter });
  if (path) toastActions.success(`Exported to ${path}`);
  else toastActions.info('Export available in the desktop app');
}

function ThreatRow({ alert, onOpen }: { alert: AlertRecord; onOpen(): void }) {
  const category = categoryText(alert.category);
  return (
    <button type="button" className="threat-row" onClick={onOpen}>
      <span className="dot-9" style={{ background: verdictColor(alert.verdict) }} aria-hidden="true" />
      <span className="threat-row-main">
        <span className="threat-row-summary">{alert.summary || category}</span>
        <span className="threat-row-meta mono">
          {category} · {percentText(alert.confidence)}
        </span>
      </span>
      <span className="threat-row-time mono">{relativeTime(alert.ts)}</span>
      <Icon name="chevron" size={15} className="rotate-270" />
    </button>
  );
}

export function ThreatsView() {
  const alerts = useUiStore((s) => s.alerts);
  const [filter, setFilter] = useState<ThreatFilter>('all');
  const [openAlert, setOpenAlert] = useState<AlertRecord | null>(null);
  const shown = filterAlerts(alerts, filter);

  return (
    <PageBody>
      <PageHeader
        title="Threats"
        subtitle="Every verdict the agent recorded, in a tamper-evident log."
        actions={
          <button type="button" className="btn btn-ghost btn-sm" onClick={() => void exportThreats(filter)}>
            <Icon name="download" size={15} />
            Export
          </button>
        }
      />
      <div className="chip-row" role="group" aria-label="Filter by verdict">
        {THREAT_FILTERS.map((f) => (
          <button
            key={f}
            type="button"
            className={`chip ${f === filter ? 'chip-accent' : 'chip-neutral'}`}
            aria-pressed={f === filter}
            onClick={() => setFilter(f)}
          >
            {capitalise(f)}
          </button>
        ))}
      </div>
      {shown.length === 0 ? (
        <Card>
          <EmptyState
            icon="shield"
            title={emptyTitle(filter)}
            body="When the agent flags something on your screen, it lands here with the evidence and a recommended action."
          />
        </Card>
      ) : (
        <Card padding={6}>
          <div className="row-list">
            {shown.map((a) => (
              <ThreatRow key={a.id} alert={a} onOpen={() => setOpenAlert(a)} />
            ))}
          </div>
        </Card>
      )}
      {openAlert && <ThreatDetailSheet alert={openAlert} onClose={() => setOpenAlert(null)} />}
    </PageBody>
  );
}
