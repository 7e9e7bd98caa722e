import { describe, expect, it } from 'vitest';
import { installTestBridge, settle } from '../test/fakeBridge';
import { alert } from '../test/records';
import { useToastStore } from '../state/toastStore';
import { exportThreats } from './ThreatsView';
import { emptyTitle, filterAlerts, hashPreview } from './threatText';

const alerts = [alert('d', { verdict: 'danger' }), alert('s', { verdict: 'safe' }), alert('d2', { verdict: 'danger' })];

describe('threat list', () => {
  it.each([
    ['all', ['d', 's', 'd2'], 'No threats yet'],
    ['danger', ['d', 'd2'], 'No danger verdicts'],
    ['suspicious', [], 'No suspicious verdicts'],
    ['safe', ['s'], 'No safe verdicts'],
  ] as const)('the %s chip shows %j', (filter, ids, title) => {
    expect(filterAlerts(alerts, filter).map((a) => a.id)).toEqual(ids);
    expect(emptyTitle(filter)).toBe(title);
  });

  it.each([
    ['0123456789abcdef0123456789', '0123456789abcdef01…'],
    ['', '—…'],
    [undefined, '—…'],
  ])('hash %j shows as %j', (hash, shown) => {
    expect(hashPreview(hash)).toBe(shown);
  });
});

describe('export', () => {
  it.each([
    ['a written file', '/Users/a/Downloads/norva-agent-alerts-1.json', 'success', 'Exported to /Users/a/Downloads/norva-agent-alerts-1.json'],
    ['an empty answer', '', 'info', 'Export available in the desktop app'],
  ])('with %s', async (_case, answer, variant, message) => {
    const fake = installTestBridge({ responses: { sentrel_export_alerts: answer } });
    await exportThreats('safe');
    await settle();
    expect(fake.calls).toEqual([{ cmd: 'sentrel_export_alerts', args: { filter: { verdict: 'safe' } } }]);
    expect(useToastStore.getState().toasts.map((t) => [t.variant, t.message])).toEqual([[variant, message]]);
  });

  it('outside the desktop app it says the export needs the app', async () => {
    await exportThreats('all');
    expect(useToastStore.getState().toasts.map((t) => t.message)).toEqual(['Export available in the desktop app']);
  });
});
