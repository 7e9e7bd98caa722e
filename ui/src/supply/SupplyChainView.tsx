import { useEffect, useState } from 'react';
import { commandApi } from '../bridge/commandApi';
import { Card } from '../components/Card';
import { EmptyState } from '../components/EmptyState';
import { GradeBadge } from '../components/GradeBadge';
import { PageBody } from '../components/PageBody';
import { PageHeader } from '../components/PageHeader';
import { ScanNowButton } from '../components/ScanNowButton';
import { StatTile } from '../components/StatTile';
import { useScan } from '../hooks/useScan';
import { useUiStore } from '../state/uiStore';
import type { UiSupplyChainResult } from '../types';
import { freshScan, storedScan } from './scanTime';
import { exposureHeading, highCount, scannedLine, severityChipClass } from './supplyText';

const SCANNER_UNAVAILABLE = 'Scanner unavailable. Build the bundled engine to enable on-device scans.';

function ScanResult({ result }: { result: UiSupplyChainResult }) {
  const findings = result.findings;
  const high = highCount(findings);
  return (
    <>
      <Card className="supply-summary">
        <GradeBadge grade={result.grade} size={64} />
        <div className="supply-summary-text">
          <h2 className="supply-heading">{exposureHeading(high)}</h2>
          <p className="muted-line">{scannedLine(result)}</p>
        </div>
        <div className="supply-stats">
          <StatTile value={findings.length} label="components flagged" tone={findings.length > 0 ? 'suspicious' : 'safe'} />
          <StatTile value={high} label="high severity" tone={high > 0 ? 'danger' : 'safe'} />
        </div>
      </Card>
      {findings.length === 0 ? (
        <Card className="section-card">
          <EmptyState icon="check" title="Clean" body="Nothing on this machine matches a known compromised package or extension." />
        </Card>
      ) : (
        <Card className="section-card" padding={6}>
          <div className="row-list">
            {findings.map((f, i) => (
              <div key={`${f.ecosystem}-${f.name}-${f.version}-${i}`} className="list-row finding-row">
                <span className="tile-34 tile-soft mono" aria-hidden="true">
                  {f.ecosystem.slice(0, 3).toUpperCase()}
                </span>
                <div className="list-row-main">
                  <div>
                    <span className="finding-name">{f.name}</span> <span className="mono finding-version">{f.version}</span>
                  </div>
                  <div className="finding-advisory">{f.advisory}</div>
                  {f.source_path !== '' && <div className="mono finding-path">{f.source_path}</div>}
                </div>
                <span className={severityChipClass(f.severity)}>{f.severity}</span>
              </div>
            ))}
          </div>
        </Card>
      )}
    </>
  );
}

export function SupplyChainView() {
  const result = useUiStore((s) => s.supplychain);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    void commandApi.getSupplychain().then((r) => {
      if (!live || r === null) return;
      const store = useUiStore.getState();
      store.setSupplychain(storedScan(r, store.supplychain));
    });
    return () => {
      live = false;
    };
  }, []);

  const [scanning, scan] = useScan(async () => {
    setError(null);
    const r = await commandApi.supplychainScan();
    if (r !== null) useUiStore.getState().setSupplychain(freshScan(r));
    else setError(SCANNER_UNAVAILABLE);
  });

  return (
    <PageBody>
      <PageHeader
        title="Supply chain"
        subtitle="NORVA inventories your dev machine and flags compromised packages and extensions."
        actions={<ScanNowButton icon="supply" scanning={scanning} onScan={scan} />}
      />
      {result ? (
        <ScanResult result={result} />
      ) : (
        <Card>
          <EmptyState
            icon="supply"
            title="No supply-chain scan yet"
            body="A read-only inventory of your lockfiles, editor and browser extensions, MCP configs, and agent skills — checked against NORVA's known-bad catalog."
            action={
              <>
                <button type="button" className="btn btn-accent" disabled={scanning} onClick={scan}>
                  Scan my machine
                </button>
                {error && <p className="scan-error">{error}</p>}
              </>
            }
          />
        </Card>
      )}
    </PageBody>
  );
}
