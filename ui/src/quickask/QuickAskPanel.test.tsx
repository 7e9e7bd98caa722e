import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { installTestBridge, settle } from '../test/fakeBridge';
import { QuickAskPanel } from './QuickAskPanel';

async function ask(question: string) {
  await userEvent.type(screen.getByRole('textbox', { name: 'Question' }), `${question}{Enter}`);
  await act(settle);
}

describe('quick-ask panel', () => {
  it('ends a refused question with the error, and takes the next one', async () => {
    const fake = installTestBridge({
      responses: {
        sentrel_quickask_ask: () => {
          throw 'invalid args `attach_screen` for command `sentrel_quickask_ask`: expected a boolean';
        },
      },
    });
    render(<QuickAskPanel />);
    await ask('is this safe?');

    expect(screen.queryByText('Thinking…')).toBeNull();
    expect(screen.getByText(/\[error\] invalid args `attach_screen`/)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Ask' })).toBeTruthy();

    await ask(' again');
    expect(fake.calls.filter((c) => c.cmd === 'sentrel_quickask_ask')).toHaveLength(2);
  });
});
