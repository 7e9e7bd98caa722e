import type { ReactNode } from 'react';

export type StatTone = 'neutral' | 'safe' | 'suspicious' | 'danger' | 'accent';

export interface StatTileProps {
  value: ReactNode;
  label: string;
  tone?: StatTone;
}

export function StatTile({ value, label, tone = 'neutral' }: StatTileProps) {
  return (
    <div className="card-inner stat-tile">
      <div className={`stat-tile-value mono tone-${tone}`}>{value}</div>
      <div className="stat-tile-label">{label}</div>
    </div>
  );
}
