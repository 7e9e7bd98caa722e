import { describe, expect, it } from 'vitest';
import { rootFor } from '../rootSelection';
import { useUiStore } from '../state/uiStore';
import { shellGate } from './flags';
import { navigate, pageFromFragment } from './navigation';
import { avatarLetter } from './Sidebar';

describe('navigate', () => {
  it.each([
    ['threats', 'threats', false],
    ['supply', 'supply', false],
    ['sentrel', 'home', false],
    ['settings', 'network', true],
    ['dashboard', 'network', false],
    ['Threats', 'network', false],
  ])('%s shows page %s (settings open: %s)', (view, page, settingsOpen) => {
    useUiStore.getState().setActivePage('network');
    navigate(view);
    expect(useUiStore.getState()).toMatchObject({ activePage: page, settingsOpen });
  });
});

describe('fragments', () => {
  it.each([
    ['#page=threats', 'threats'],
    ['#x&page=chat', 'chat'],
    ['#page=Threats', null],
    ['#quickask', null],
    ['', null],
  ])('page fragment %j gives %j', (hash, page) => {
    expect(pageFromFragment(hash)).toBe(page);
  });

  it.each([
    ['#quickask', 'quickask'],
    ['quickask', 'quickask'],
    ['#quickask2', 'main'],
    ['#quickask&x', 'main'],
    ['#page=chat', 'main'],
    ['', 'main'],
  ])('root for fragment %j is %s', (hash, root) => {
    expect(rootFor(hash)).toBe(root);
  });
});

describe('shellGate', () => {
  it.each([
    [false, false, false, 'welcome'],
    [false, false, true, 'welcome'],
    [false, true, false, 'onboarding'],
    [true, false, false, 'onboarding'],
    [true, false, true, 'dashboard'],
    [false, true, true, 'dashboard'],
  ])('signed in %s, trial %s, onboarded %s shows %s', (signedIn, trial, onboarded, gate) => {
    expect(shellGate(signedIn, trial, onboarded)).toBe(gate);
  });
});

describe('avatarLetter', () => {
  it.each([
    ['ada Lovelace', 'ada@example.com', 'A'],
    ['', 'grace@example.com', 'G'],
    ['', '', 'T'],
    ['\u{1D49C}da', '', '\u{1D49C}'],
    ['élodie', '', 'É'],
  ])('name %j, e-mail %j shows %j', (name, email, letter) => {
    expect(avatarLetter(name, email)).toBe(letter);
  });
});
