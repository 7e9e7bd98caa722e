import { relativeTime } from '../format/format';
import type { SupplyChainFinding, UiSupplyChainResult } from '../types';

export function highCount(findings: SupplyChainFinding[]): number {
  return findings.filter((f) => f.severity === 'high' || f.severity === 'critical').length;
}

export function exposureHeading(high: number): string {
  return high === 0 ? 'No active exposure' : `${high} exposure${high > 1 ? 's' : ''} found`;
}

export function severityChipClass(severity: string): string {
  if (severity === 'medium') return 'chip chip-warn';
  if (severity === 'high' || severity === 'critical') return 'chip chip-crisis';
  return 'chip chip-neutral';
}

/** The summary card's line; without a known scan time it only says how the scan works. */
export function scannedLine(result: UiSupplyChainResult, now: number = Date.now()): string {
  if (result.scanned_at === undefined) return 'Read-only, no package managers were run.';
  return `Scanned ${relativeTime(result.scanned_at, now)} · read-only, no package managers were run.`;
}
