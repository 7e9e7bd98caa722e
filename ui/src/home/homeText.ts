/** "Morning", "Afternoon" or "Evening" by the local hour. */
export function dayPart(hour: number): string {
  if (hour < 12) return 'Morning';
  if (hour < 18) return 'Afternoon';
  return 'Evening';
}

export function firstName(name: string): string {
  return name.trim().split(/\s+/)[0] ?? '';
}

/** The Home page's greeting line, e.g. "Morning, Ada." */
export function greeting(hour: number, name: string): string {
  const first = firstName(name);
  return `${dayPart(hour)}${first ? `, ${first}` : ''}.`;
}

/** How long protection has been on: "{h}h {m}m", "{m}m", or a dash while off. */
export function underGuardText(startedAt: number | null | undefined, now: number): string {
  if (startedAt === null || startedAt === undefined) return '—';
  const minutesTotal = Math.floor(Math.max(0, now - startedAt) / 60_000);
  const hours = Math.floor(minutesTotal / 60);
  const minutes = minutesTotal % 60;
  return hours >= 1 ? `${hours}h ${minutes}m` : `${minutes}m`;
}

export const SNOOZE_CHOICES = [
  { label: '1 hour', ms: 3_600_000 },
  { label: 'Until tomorrow', ms: 57_600_000 },
] as const;
