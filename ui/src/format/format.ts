// Small text helpers shared by every page.

export function relativeTime(ms: number | null | undefined, now: number = Date.now()): string {
  if (!ms) return '';
  const d = now - ms;
  if (d < 4000) return 'just now';
  if (d < 60_000) return `${Math.floor(d / 1000)}s ago`;
  if (d < 3_600_000) return `${Math.floor(d / 60_000)}m ago`;
  if (d < 86_400_000) return `${Math.floor(d / 3_600_000)}h ago`;
  return `${Math.floor(d / 86_400_000)}d ago`;
}

export function categoryText(category: string | null | undefined): string {
  if (!category || category === 'none') return 'no threat';
  return category.replaceAll('_', ' ');
}

export function percentText(confidence: number | null | undefined): string {
  const value = typeof confidence === 'number' && Number.isFinite(confidence) ? confidence : 0;
  return `${Math.round(Math.min(1, Math.max(0, value)) * 100)}%`;
}
