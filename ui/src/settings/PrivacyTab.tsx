import { useEffect, useState } from 'react';
import { commandApi } from '../bridge/commandApi';
import { Icon } from '../components/Icon';
import { relativeTime } from '../format/format';
import type { EgressRow } from '../types';
import { PLATFORM_WORDS } from '../platformWords';

export const RECEIPT_ROWS = 40;

export function PrivacyTab() {
  const [rows, setRows] = useState<EgressRow[]>([]);

  useEffect(() => {
    let live = true;
    void commandApi.getEgressLog().then((list) => {
      if (live) setRows(Array.isArray(list) ? list : []);
    });
    return () => {
      live = false;
    };
  }, []);

  return (
    <div className="privacy-tab">
      <div className="card-inner privacy-note">
        <Icon name="lock" size={16} style={{ color: 'var(--color-safe)' }} />
        <p>
          Everything is screened on your {PLATFORM_WORDS.thisComputer} first. Only suspicious frames are sent for analysis — everything else never
          leaves the device. Here's exactly what left.
        </p>
      </div>
      <h3 className="settings-subheading">Privacy receipt</h3>
      {rows.length === 0 ? (
        <p className="muted-line">Nothing has left your device this session.</p>
      ) : (
        <ul className="receipt">
          {rows.slice(0, RECEIPT_ROWS).map((row, i) => (
            <li key={`${row.ts}-${i}`} className="receipt-row">
              <Icon
                name={row.suppressed ? 'lock' : 'external'}
                size={15}
                style={{ color: row.suppressed ? 'var(--color-safe)' : 'var(--color-accent)' }}
              />
              <div className="receipt-main">
                <div className="mono receipt-endpoint">{row.suppressed ? 'suppressed' : row.endpoint}</div>
                <div className="receipt-sub">
                  {row.suppressed ? row.reason : `${row.model} · ${Math.floor(row.bytes / 1024)} KB`}
                </div>
              </div>
              <span className="mono muted-time">{relativeTime(row.ts)}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
