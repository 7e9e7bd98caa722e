import type { AlertRecord, Thought, Verdict } from '../types';

export function verdict(overrides: Partial<Verdict> = {}): Verdict {
  return {
    id: 'v-1',
    ts: 1_700_000_000_000,
    verdict: 'suspicious',
    confidence: 0.72,
    category: 'phishing',
    summary: 'A login page that imitates your bank.',
    recommended_action: 'Do not enter your password.',
    evidence: ['Lookalike domain'],
    intervene: false,
    source: 'auto',
    engine: 'cloud',
    model: 'm',
    ...overrides,
  };
}

export function alert(id: string, overrides: Partial<AlertRecord> = {}): AlertRecord {
  return { ...verdict({ id }), acted: 'none', hash_prev: '0'.repeat(64), hash_this: 'a'.repeat(64), ...overrides };
}

export function thought(id: string, overrides: Partial<Thought> = {}): Thought {
  return { id, icon: 'eye', text: `thought ${id}`, ts: 1_700_000_000_000, heartbeat: false, ...overrides };
}
