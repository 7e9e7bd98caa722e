import { describe, expect, it } from 'vitest';
import { splitFindings } from './findingMarkers';

describe('splitFindings', () => {
  it.each([
    ['plain text', [{ kind: 'text', text: 'plain text' }]],
    ['see [finding-12].', [{ kind: 'text', text: 'see ' }, { kind: 'finding', digits: '12' }, { kind: 'text', text: '.' }]],
    ['[finding-1][finding-2]', [{ kind: 'finding', digits: '1' }, { kind: 'finding', digits: '2' }]],
    ['[finding-ab] and [finding-] stay', [{ kind: 'text', text: '[finding-ab] and [finding-] stay' }]],
    ['<b>[finding-3]</b>', [{ kind: 'text', text: '<b>' }, { kind: 'finding', digits: '3' }, { kind: 'text', text: '</b>' }]],
    ['', []],
  ])('%j', (text, parts) => {
    expect(splitFindings(text)).toEqual(parts);
  });
});
