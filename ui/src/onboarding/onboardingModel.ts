import type { GlyphName } from '../components/glyphs';
import type { MachineCheckResult, PermissionKind } from '../types';
import { PLATFORM_WORDS } from '../platformWords';

export interface PermissionStep {
  kind: PermissionKind;
  glyph: GlyphName;
  title: string;
  why: string;
  value: string;
  pane: string | null;
  restartAfterGrant: boolean;
}

export const PERMISSION_STEPS: readonly PermissionStep[] = [
  {
    kind: 'notifications',
    glyph: 'bolt',
    title: 'Notifications',
    why: 'So we can warn you the instant something dangerous appears.',
    value: "You'll only hear from NORVA when it matters — a scam, a new device, a real risk.",
    pane: null,
    restartAfterGrant: false,
  },
  {
    kind: 'screen',
    glyph: 'eye',
    title: 'Screen Recording',
    why: 'The agent watches your screen the way a person would, to catch scams in real time.',
    value: 'Frames are screened on-device first. Only suspicious ones are ever analysed.',
    pane: 'Privacy_ScreenCapture',
    restartAfterGrant: PLATFORM_WORDS.screenAccessNeedsRestart,
  },
  {
    kind: 'accessibility',
    glyph: 'network',
    title: 'Accessibility',
    why: 'Lets NORVA see which app is in front so it knows the context of a threat.',
    value: `Used only to label what you're looking at — never to control your ${PLATFORM_WORDS.thisComputer}.`,
    pane: 'Privacy_Accessibility',
    restartAfterGrant: false,
  },
];

export type OnboardingStep = { step: 'welcome' } | { step: 'perms'; index: number } | { step: 'reveal' };

/** "Get started" from the welcome step; "Next", "Later" and "Skip for now" on a permission step. */
export function nextStep(current: OnboardingStep): OnboardingStep {
  if (current.step === 'welcome') return { step: 'perms', index: 0 };
  if (current.step === 'perms') {
    return current.index + 1 < PERMISSION_STEPS.length ? { step: 'perms', index: current.index + 1 } : { step: 'reveal' };
  }
  return current;
}

export function gradeFromScore(score: number): string {
  if (score >= 90) return 'A';
  if (score >= 80) return 'B';
  if (score >= 70) return 'C';
  if (score >= 50) return 'D';
  return 'F';
}

export function thingsToFix(result: MachineCheckResult | null): number {
  return result ? result.checks.filter((c) => c.status === 'fail' || c.status === 'warn').length : 0;
}

/** How long "Enter NORVA" waits after the results appear, so they are seen first. */
export const REVEAL_DELAY_MS = 900;
