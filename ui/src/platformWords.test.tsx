import { render } from '@testing-library/react';
import { readFileSync } from 'node:fs';
import { describe, expect, it, vi } from 'vitest';
import { PERMISSION_STEPS } from './onboarding/onboardingModel';
import { installTestBridge } from './test/fakeBridge';
import { WelcomeScreen } from './welcome/WelcomeScreen';

const table = vi.hoisted(
  () => (platform: string) =>
    // Tests run in ui/; the table lies beside the back end's platform code.
    JSON.parse(readFileSync(`../src/platform/words/${platform}.json`, 'utf8')),
);

// This file renders the pages as a macOS build of them does.
vi.mock('./platformWords', async (actual) => {
  const module = await actual<typeof import('./platformWords')>();
  return { ...module, PLATFORM_WORDS: module.platformWords(table('macos')) };
});

describe('platform words', async () => {
  const { platformWords } = await import('./platformWords');

  it.each([
    ['linux', { checkShortcut: 'Ctrl+Shift+G', quickAskShortcut: 'Ctrl+Shift+Space', thisComputer: 'computer', screenAccessNeedsRestart: false }],
    ['macos', { checkShortcut: '⌘⇧G', quickAskShortcut: '⌘⇧Space', thisComputer: 'Mac', screenAccessNeedsRestart: true }],
  ])('the %s table reads %j', (platform, words) => {
    expect(platformWords(table(platform))).toEqual(words);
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
