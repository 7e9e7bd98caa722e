import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import linuxTable from '../../src/platform/words/linux.json?raw';
import macosTable from '../../src/platform/words/macos.json?raw';
import { PERMISSION_STEPS } from './onboarding/onboardingModel';
import { platformWords } from './platformWords';
import { installTestBridge } from './test/fakeBridge';
import { WelcomeScreen } from './welcome/WelcomeScreen';

// This file renders the pages as a macOS build of them does.
vi.mock('./platformWords', async (actual) => {
  const module = await actual<typeof import('./platformWords')>();
  const { default: macos } = await import('../../src/platform/words/macos.json?raw');
  return { ...module, PLATFORM_WORDS: module.platformWords(JSON.parse(macos)) };
});

describe('platform words', () => {
  it.each([
    ['linux', linuxTable, { checkShortcut: 'Ctrl+Shift+G', quickAskShortcut: 'Ctrl+Shift+Space', thisComputer: 'computer', screenAccessNeedsRestart: false }],
    ['macos', macosTable, { checkShortcut: '⌘⇧G', quickAskShortcut: '⌘⇧Space', thisComputer: 'Mac', screenAccessNeedsRestart: true }],
  ])('the %s table reads as expected', (_platform, text, words) => {
    expect(platformWords(JSON.parse(text))).toEqual(words);
  });

  it('a macOS build keeps the macOS texts', () => {
    installTestBridge({ responses: { sentrel_get_auth: { signed_in: false, email: '', name: '' } } });
    const { container } = render(<WelcomeScreen onContinue={vi.fn()} />);
    expect(container.querySelector('.welcome-line')?.textContent).toBe(
      'Your AI cybersecurity agent for this Mac. Sign in with your norva.example account to turn on real-time protection.',
    );
    const [, screen, accessibility] = PERMISSION_STEPS;
    expect(screen.restartAfterGrant).toBe(true);
    expect(accessibility.value).toBe("Used only to label what you're looking at — never to control your Mac.");
  });
});
