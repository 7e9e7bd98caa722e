import type { SupplyChainResult, UiSupplyChainResult } from '../types';

/** A result that has just come out of a scan, stamped with the time it arrived. */
export function freshScan(result: SupplyChainResult, now: number = Date.now()): UiSupplyChainResult {
  return { ...result, scanned_at: now };
}

/**
 * A result loaded from the stored findings. Those are the latest scan's, so
 * when this page already saw that scan it keeps its time; otherwise the time
 * is unknown.
 */
export function storedScan(result: SupplyChainResult, current: UiSupplyChainResult | null): UiSupplyChainResult {
  const { scanned_at: _ignored, ...plain } = result as UiSupplyChainResult;
  return current?.scanned_at !== undefined ? { ...plain, scanned_at: current.scanned_at } : plain;
}
