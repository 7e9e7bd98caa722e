import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installTestBridge } from '../test/fakeBridge';
import { useUiStore } from '../state/uiStore';
import type { MachineCheckResult } from '../types';
import { gradeFromScore, nextStep, thingsToFix, type OnboardingStep } from './onboardingModel';
import { RevealStep } from './RevealStep';

describe('onboarding steps', () => {
  it.each<[OnboardingStep, OnboardingStep]>([
    [{ step: 'welcome' }, { step: 'perms', index: 0 }],
    [{ step: 'perms', index: 0 }, { step: 'perms', index: 1 }],
    [{ step: 'perms', index: 1 }, { step: 'perms', index: 2 }],
    [{ step: 'perms', index: 2 }, { step: 'reveal' }],
    [{ step: 'reveal' }, { step: 'reveal' }],
  ])('%j is followed by %j', (from, to) => {
    expect(nextStep(from)).toEqual(to);
  });

  it.each([
    [100, 'A'],
    [90, 'A'],
    [89, 'B'],
    [85, 'B'],
    [80, 'B'],
    [79, 'C'],
    [70, 'C'],
    [69, 'D'],
    [50, 'D'],
    [49, 'F'],
    [0, 'F'],
  ])('a score of %i grades %s', (score, grade) => {
    expect(gradeFromScore(score)).toBe(grade);
  });
});

const check = (status: string) => ({ id: status, name: '', description: '', status, value: '', recommendation: '', weight: 1 });
const machine: MachineCheckResult = {
  score: 85,
  checks: [check('pass'), check('fail'), check('warn'), check('pass')],
  summary: '',
  checked_at: 1,
};

describe('the first scan', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
  afterEach(() => vi.useRealTimers());

  it('counts the failing and warning checks as things to fix', () => {
    expect(thingsToFix(machine)).toBe(2);
    expect(thingsToFix(null)).toBe(0);
  });

  it('grades the machine, keeps the network and enables "Enter NORVA" 900 ms after the results', async () => {
    const network = { devices: [], dns_ok: true, dns_detail: '', wifi_secure: true, wifi_detail: '', open_ports: [], checked_at: 1 };
    installTestBridge({ responses: { machine_check: machine, sentrel_network_scan: network } });
    const onComplete = vi.fn();
    render(<RevealStep onComplete={onComplete} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    const enter = screen.getByRole('button', { name: 'Enter NORVA' }) as HTMLButtonElement;
    expect(useUiStore.getState()).toMatchObject({ grade: 'B', network });
    expect(enter.disabled).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(899));
    expect(enter.disabled).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(enter.disabled).toBe(false);
  });

  it('counts failed scans as zero and sets no grade', async () => {
    installTestBridge({ rejectUnknown: true });
    render(<RevealStep onComplete={vi.fn()} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('hygiene score')).toBeTruthy();
    expect(useUiStore.getState().grade).toBeNull();
  });

  it('applies nothing when the flow is gone before the scans answer', async () => {
    let answer: (v: unknown) => void = () => {};
    installTestBridge({ responses: { machine_check: () => new Promise((r) => (answer = r)), sentrel_network_scan: null } });
    const { unmount } = render(<RevealStep onComplete={vi.fn()} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    unmount();
    answer(machine);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(useUiStore.getState().grade).toBeNull();
  });
});
