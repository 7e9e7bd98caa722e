import { describe, expect, it } from 'vitest';
import { headlineFor } from './headline';

describe('headlineFor', () => {
  it.each([
    ['off', 'red', undefined, 'Protection is off', 'Turn it on and NORVA watches your screen and network for scams in real time.', 'neutral'],
    ['blind', 'amber', 'x', 'Needs Screen Recording', 'Grant Screen Recording in System Settings so the agent can see and protect you.', 'suspicious'],
    ['local_only', 'amber', 'scan budget', 'Local-only protection', 'scan budget', 'suspicious'],
    ['local_only', 'amber', null, 'Local-only protection', 'Cloud analysis is paused. On-device checks are still running.', 'suspicious'],
    ['local_only', 'amber', '', 'Local-only protection', '', 'suspicious'],
    ['snoozed', 'green', 'snoozed', 'Snoozed', 'snoozed', 'neutral'],
    ['snoozed', 'green', undefined, 'Snoozed', 'Protection is paused. It will resume automatically.', 'neutral'],
    ['active', 'amber', null, 'Watching something…', 'The agent flagged something and is taking a closer look.', 'suspicious'],
    ['active', 'red', null, 'Action needed', 'A likely scam is on screen. Review the recommended action below.', 'danger'],
    ['active', 'green', null, "You're protected", 'Watching your screen and network. Nothing suspicious right now.', 'safe'],
    ['mystery', 'purple', 'r', "You're protected", 'Watching your screen and network. Nothing suspicious right now.', 'safe'],
  ] as const)('mode %s, badge %s, reason %j', (mode, badge, reason, headline, line, tone) => {
    expect(headlineFor(mode, badge, reason)).toEqual({ headline, line, tone });
  });
});
