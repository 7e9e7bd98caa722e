import type { Badge, ProtectionMode } from '../types';

export type Tone = 'safe' | 'suspicious' | 'danger' | 'neutral';

export interface Headline {
  headline: string;
  line: string;
  tone: Tone;
}

/** What the Home page and the sidebar say about the protection state. */
export function headlineFor(mode: ProtectionMode, badge: Badge, reason?: string | null): Headline {
  // Only a missing reason falls back to the stock line; an empty one is shown as is.
  const hasReason = reason !== null && reason !== undefined;
  switch (mode) {
    case 'off':
      return {
        headline: 'Protection is off',
        line: 'Turn it on and NORVA watches your screen and network for scams in real time.',
        tone: 'neutral',
      };
    case 'blind':
      return {
        headline: 'Needs Screen Recording',
        line: 'Grant Screen Recording in System Settings so the agent can see and protect you.',
        tone: 'suspicious',
      };
    case 'local_only':
      return {
        headline: 'Local-only protection',
        line: hasReason ? reason : 'Cloud analysis is paused. On-device checks are still running.',
        tone: 'suspicious',
      };
    case 'snoozed':
      return {
        headline: 'Snoozed',
        line: hasReason ? reason : 'Protection is paused. It will resume automatically.',
        tone: 'neutral',
      };
  }
  if (badge === 'amber') {
    return {
      headline: 'Watching something…',
      line: 'The agent flagged something and is taking a closer look.',
      tone: 'suspicious',
    };
  }
  if (badge === 'red') {
    return {
      headline: 'Action needed',
      line: 'A likely scam is on screen. Review the recommended action below.',
      tone: 'danger',
    };
  }
  return {
    headline: "You're protected",
    line: 'Watching your screen and network. Nothing suspicious right now.',
    tone: 'safe',
  };
}

/** The sidebar's status dot by protection mode. */
export function statusDotClass(mode: ProtectionMode): string {
  switch (mode) {
    case 'active':
      return 'status-dot status-dot-active';
    case 'local_only':
    case 'blind':
      return 'status-dot status-dot-warn';
    default:
      return 'status-dot status-dot-muted';
  }
}
