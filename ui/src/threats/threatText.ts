import type { AlertRecord } from '../types';

export const THREAT_FILTERS = ['all', 'danger', 'suspicious', 'safe'] as const;
export type ThreatFilter = (typeof THREAT_FILTERS)[number];

export function filterAlerts(alerts: AlertRecord[], filter: ThreatFilter): AlertRecord[] {
  return filter === 'all' ? alerts : alerts.filter((a) => a.verdict === filter);
}

export function emptyTitle(filter: ThreatFilter): string {
  return filter === 'all' ? 'No threats yet' : `No ${filter} verdicts`;
}

/** The list's dot colour. */
export function verdictColor(verdict: string): string {
  if (verdict === 'danger') return 'var(--color-crisis)';
  if (verdict === 'suspicious') return 'var(--color-warn)';
  return 'var(--color-safe)';
}

/** The detail sheet's chip; an unknown verdict gets a plain chip. */
export function detailChipClass(verdict: string): string {
  if (verdict === 'safe') return 'chip chip-safe';
  if (verdict === 'suspicious') return 'chip chip-warn';
  if (verdict === 'danger') return 'chip chip-crisis';
  return 'chip';
}

export function hashPreview(hash: string | null | undefined): string {
  return `${hash ? hash.slice(0, 18) : '—'}…`;
}
