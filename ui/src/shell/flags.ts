// The only page data that survives a restart: two local-storage flags.
export const TRIAL_CONTINUED_FLAG = 'norva-sentrel-trial-continued';
export const ONBOARDED_FLAG = 'norva-sentrel-onboarded';

export function readFlag(key: string): boolean {
  try {
    return Boolean(window.localStorage.getItem(key));
  } catch {
    return false;
  }
}

export function setFlag(key: string): void {
  try {
    window.localStorage.setItem(key, '1');
  } catch {
    // Storage can be unavailable; the choice then lasts for this page only.
  }
}

export type ShellGate = 'welcome' | 'onboarding' | 'dashboard';

/** Which screen the main window shows, decided on every draw. */
export function shellGate(signedIn: boolean, trialContinued: boolean, onboarded: boolean): ShellGate {
  if (!signedIn && !trialContinued) return 'welcome';
  if (!onboarded) return 'onboarding';
  return 'dashboard';
}
