import type { AuthState, ProtectionState, SentrelSettings, SentrelStatus } from './types';

// The service the desktop app talks to: build settings, the same values the back end
// is compiled with (see vite.config.ts).
export const SERVICE_BASE_URL: string = __SENTREL_BASE_URL__;
export const SERVICE_DOMAIN: string = __SENTREL_SERVICE_DOMAIN__;

// These equal the back end's own defaults: they are both the stores' initial
// values and what a failed command answers.
export const defaultStatus: Readonly<SentrelStatus> = Object.freeze({
  active: false,
  interval_ms: 8000,
  frames_captured: 0,
  alerts_count: 0,
  badge: 'green',
  started_at: null,
  signed_in: false,
});

export const defaultSettings: Readonly<SentrelSettings> = Object.freeze({
  interval_ms: 8000,
  sensitivity: 'balanced',
  persona: 'enterprise',
  proxy_url: SERVICE_BASE_URL,
  redact_pii: true,
  clipboard_guard: true,
  voice_alerts: true,
  paused: false,
  openrouter_key: '',
  vision_model: 'qwen/qwen3-vl-8b-instruct',
});

export const defaultAuth: Readonly<AuthState> = Object.freeze({ signed_in: false, email: '', name: '' });

export const initialProtection: Readonly<ProtectionState> = Object.freeze({ mode: 'off' });
