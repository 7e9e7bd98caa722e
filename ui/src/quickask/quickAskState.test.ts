import { describe, expect, it } from 'vitest';
import { initialQuickAsk, quickAskReducer, type QuickAskAction, type QuickAskState } from './quickAskState';

const run = (actions: QuickAskAction[], from: QuickAskState = initialQuickAsk) => actions.reduce(quickAskReducer, from);
const asking = run([{ type: 'ask', streamId: 'qa1-5' }]);

describe('quick-ask answer state', () => {
  it('collects the pieces of its own stream until done', () => {
    const state = run(
      [
        { type: 'delta', streamId: 'qa1-5', delta: 'Looks ' },
        { type: 'tool', streamId: 'qa1-5', tool: { tool: 'screen', status: 'running', summary: '' } },
        { type: 'delta', streamId: 'qa1-5', delta: 'safe.' },
        { type: 'tool', streamId: 'qa1-5', tool: { tool: 'screen', status: 'done', summary: 'Clean' } },
        { type: 'done', streamId: 'qa1-5' },
      ],
      asking,
    );
    expect(state).toEqual({ answer: 'Looks safe.', tools: [{ tool: 'screen', status: 'done', summary: 'Clean' }], asking: false, streamId: 'qa1-5' });
  });

  it.each([
    ['the main chat', 's1-5'],
    ['an earlier question', 'qa0-1'],
    ['a missing id', undefined],
  ])('ignores events of %s', (_case, streamId) => {
    const state = run(
      [
        { type: 'delta', streamId, delta: 'x' },
        { type: 'tool', streamId, tool: { tool: 't', status: 'done', summary: '' } },
        { type: 'done', streamId },
      ],
      asking,
    );
    expect(state).toEqual(asking);
  });

  it('a refused question ends with its error, as a failed answer does', () => {
    const refused = run([{ type: 'refused', streamId: 'qa1-5', error: 'invalid args' }], asking);
    expect(refused).toEqual({ answer: '\n[error] invalid args', tools: [], asking: false, streamId: 'qa1-5' });
    expect(run([{ type: 'refused', streamId: 'qa0-1', error: 'x' }], asking)).toEqual(asking);
  });

  it('ignores every event before the first question', () => {
    expect(run([{ type: 'delta', streamId: null, delta: 'x' }])).toBe(initialQuickAsk);
  });

  it('a new question clears the answer and tools of the last one', () => {
    const answered = run([{ type: 'delta', streamId: 'qa1-5', delta: 'old' }], asking);
    expect(run([{ type: 'ask', streamId: 'qa2-9' }], answered)).toEqual({ answer: '', tools: [], asking: true, streamId: 'qa2-9' });
  });
});
