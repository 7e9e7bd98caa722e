import { useEffect } from 'react';
import { commandApi } from '../bridge/commandApi';
import { Card } from '../components/Card';
import { EmptyState } from '../components/EmptyState';
import { Icon } from '../components/Icon';
import { PageBody } from '../components/PageBody';
import { PageHeader } from '../components/PageHeader';
import { ScanNowButton } from '../components/ScanNowButton';
import { relativeTime } from '../format/format';
import { useScan } from '../hooks/useScan';
import { useUiStore } from '../state/uiStore';
import type { NetworkEvent, NetworkState } from '../types';
import { severityColor, statusCards } from './networkText';
import { PLATFORM_WORDS } from '../platformWords';

function NetworkDetails({ network, events }: { network: NetworkState; events: NetworkEvent[] }) {
  return (
    <>
      <div className="status-grid">
        {statusCards(network).map((card) => (
          <div key={card.title} className="card status-card">
            <span className={`tile-34 ${card.good ? 'tile-safe' : 'tile-warn'}`} aria-hidden="true">
              <Icon name={card.good ? 'check' : 'alert'} size={17} />
            </span>
            <div>
              <div className="status-card-title">{card.title}</div>
              <div className="status-card-detail">{card.detail}</div>
            </div>
          </div>
        ))}
      </div>

      <Card className="section-card">
        <div className="card-heading-row">
          <h2 className="card-heading">Devices</h2>
          <span className="muted-line">Last scanned {relativeTime(network.checked_at)}</span>
        </div>
        {network.devices.length === 0 ? (
          <p className="muted-line">No devices detected.</p>
        ) : (
          <div className="row-list">
            {network.devices.map((d, i) => (
              <div key={`${d.mac}-${i}`} className="list-row">
                <span className="dot-9" style={{ background: d.known ? 'var(--color-safe)' : 'var(--color-warn)' }} aria-hidden="true" />
                <div className="list-row-main">
                  <div className="list-row-title">{d.vendor || 'Unknown device'}</div>
                  <div className="list-row-sub mono">
                    {d.ip} · {d.mac}
                  </div>
                </div>
                <span className={`chip ${d.known ? 'chip-neutral' : 'chip-warn'}`}>{d.known ? 'known' : 'new'}</span>
              </div>
            ))}
          </div>
        )}
      </Card>

      {network.open_ports.length > 0 && (
        <Card className="section-card">
          <h2 className="card-heading card-heading-spaced">Listening ports</h2>
          <div className="row-list">
            {network.open_ports.map((p, i) => (
              <div key={`${p.port}-${i}`} className="list-row">
                <span className="mono port-number">:{p.port}</span>
                <span className="list-row-title">{p.process}</span>
              </div>
            ))}
          </div>
        </Card>
      )}

      {events.length > 0 && (
        <Card className="section-card">
          <h2 className="card-heading card-heading-spaced">Recent activity</h2>
          <div className="row-list">
            {events.slice(0, 8).map((e, i) => (
              <div key={`${e.ts}-${i}`} className="list-row">
                <Icon name="network" size={16} style={{ color: severityColor(e.severity) }} />
                <span className="list-row-title list-row-grow">{e.text}</span>
                <span className="mono muted-time">{relativeTime(e.ts)}</span>
              </div>
            ))}
          </div>
        </Card>
      )}
    </>
  );
}

export function NetworkView() {
  const network = useUiStore((s) => s.network);
  const events = useUiStore((s) => s.networkEvents);

  useEffect(() => {
    let live = true;
    void commandApi.getNetwork().then((n) => {
      if (live && n !== null) useUiStore.getState().setNetwork(n);
    });
    return () => {
      live = false;
    };
  }, []);

  const [scanning, scan] = useScan(async () => {
    const n = await commandApi.networkScan();
    if (n !== null) useUiStore.getState().setNetwork(n);
  });

  return (
    <PageBody>
      <PageHeader
        title="Network"
        subtitle="Who's on your Wi-Fi, and whether your connection is safe."
        actions={<ScanNowButton icon="network" scanning={scanning} onScan={scan} />}
      />
      {network ? (
        <NetworkDetails network={network} events={events} />
      ) : (
        <Card>
          <EmptyState
            icon="wifi"
            title="No network scan yet"
            body={`Run a scan to see every device on your network, your DNS integrity, Wi-Fi security, and what your ${PLATFORM_WORDS.thisComputer} is exposing.`}
            action={
              <button type="button" className="btn btn-accent" disabled={scanning} onClick={scan}>
                Scan my network
              </button>
            }
          />
        </Card>
      )}
    </PageBody>
  );
}
