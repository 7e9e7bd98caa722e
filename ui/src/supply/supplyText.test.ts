import { describe, expect, it } from 'vitest';
import type { SupplyChainFinding } from '../types';
import { freshScan, storedScan } from './scanTime';
import { exposureHeading, highCount, scannedLine, severityChipClass } from './supplyText';

const finding = (severity: string): SupplyChainFinding => ({
  ecosystem: 'npm',
  name: 'n',
  version: '1',
  source_path: '',
  severity,
  advisory: 'a',
});

describe('supply-chain summary', () => {
  it('two critical findings and one medium make 2 exposures of 3 flagged', () => {
    const findings = [finding('critical'), finding('medium'), finding('critical')];
    expect(highCount(findings)).toBe(2);
    expect(exposureHeading(highCount(findings))).toBe('2 exposures found');
  });

  it.each([
    [0, 'No active exposure'],
    [1, '1 exposure found'],
    [5, '5 exposures found'],
  ])('%i high findings read %j', (n, heading) => {
    expect(exposureHeading(n)).toBe(heading);
  });

  it.each([
    ['low', 'chip chip-neutral'],
    ['medium', 'chip chip-warn'],
    ['high', 'chip chip-crisis'],
    ['critical', 'chip chip-crisis'],
    ['HIGH', 'chip chip-neutral'],
  ])('severity %s uses %s', (severity, cls) => {
    expect(severityChipClass(severity)).toBe(cls);
  });
});

describe('scan time', () => {
  const result = { grade: 'A', score: 100, findings: [] };

  it('a fresh scan carries the time it arrived, and the line says when', () => {
    const scanned = freshScan(result, 1_000_000);
    expect(scannedLine(scanned, 1_000_000 + 5 * 60_000)).toBe('Scanned 5m ago · read-only, no package managers were run.');
  });

  it('stored findings keep the time of a scan this page saw, and have none otherwise', () => {
    expect(storedScan(result, freshScan(result, 42)).scanned_at).toBe(42);
    const unknown = storedScan(result, null);
    expect(unknown.scanned_at).toBeUndefined();
    expect(scannedLine(unknown)).toBe('Read-only, no package managers were run.');
  });
});
