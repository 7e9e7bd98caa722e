import { defaultSettings } from '../defaults';
import type { SentrelSettings } from '../types';

export const SETTINGS_TABS = [
  { id: 'general', label: 'General' },
  { id: 'protection', label: 'Protection' },
  { id: 'permissions', label: 'Permissions' },
  { id: 'privacy', label: 'Privacy' },
  { id: 'account', label: 'Account' },
] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number]['id'];

export const SENSITIVITY_OPTIONS = ['low', 'balanced', 'high'] as const;
export const PERSONA_OPTIONS = ['enterprise', 'senior', 'crypto', 'general'] as const;

export const SLIDER_MIN_MS = 3000;
export const SLIDER_MAX_MS = 30000;

/** Where the interval slider sits; a stored value outside its range shows at the nearest end. */
export function sliderValue(intervalMs: number): number {
  return Math.min(SLIDER_MAX_MS, Math.max(SLIDER_MIN_MS, intervalMs));
}

export function wholeSeconds(ms: number): string {
  return `${Math.floor(ms / 1000)}s`;
}

/** What Reset saves: the defaults, keeping the service address the user has. */
export function resetSettings(working: SentrelSettings): SentrelSettings {
  return { ...defaultSettings, proxy_url: working.proxy_url };
}
