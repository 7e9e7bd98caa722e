import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { headlineFor } from './headline';
import { HeroCard } from './HeroCard';
import type { ProtectionControls } from './useProtectionControls';

function renderHero() {
  const controls: ProtectionControls = {
    busy: false,
    start: vi.fn(async () => {}),
    stop: vi.fn(async () => {}),
    snooze: vi.fn(async () => {}),
    checkNow: vi.fn(async () => null),
  };
  render(
    <div>
      <p>Outside the menu</p>
      <HeroCard active mode="active" headline={headlineFor('active', 'amber')} grade={null} controls={controls} />
    </div>,
  );
  return { controls, button: screen.getByRole('button', { name: 'Snooze' }) };
}

const menu = () => screen.queryByRole('menu');
const item = (name: string) => screen.getByRole('menuitem', { name });

describe('Snooze menu', () => {
  it('opens on the first choice and moves with the arrow keys, wrapping at both ends', async () => {
    const { button } = renderHero();
    await userEvent.click(button);
    expect(button.getAttribute('aria-expanded')).toBe('true');
    expect(document.activeElement).toBe(item('1 hour'));
    for (const [key, focused] of [
      ['{ArrowDown}', 'Until tomorrow'],
      ['{ArrowDown}', '1 hour'],
      ['{ArrowUp}', 'Until tomorrow'],
      ['{Home}', '1 hour'],
      ['{End}', 'Until tomorrow'],
    ]) {
      await userEvent.keyboard(key);
      expect(document.activeElement).toBe(item(focused));
    }
  });

  it.each([
    ['Escape', async () => userEvent.keyboard('{Escape}')],
    ['a click outside', async () => userEvent.click(screen.getByText('Outside the menu'))],
  ])('closes on %s and gives the focus back to its button', async (_case, close) => {
    const { button, controls } = renderHero();
    await userEvent.click(button);
    await close();
    expect(menu()).toBeNull();
    expect(button.getAttribute('aria-expanded')).toBe('false');
    expect(document.activeElement).toBe(button);
    expect(controls.snooze).not.toHaveBeenCalled();
  });

  it('opens from the keyboard, and a choice snoozes, closes and refocuses the button', async () => {
    const { button, controls } = renderHero();
    button.focus();
    await userEvent.keyboard('{ArrowUp}');
    expect(document.activeElement).toBe(item('Until tomorrow'));
    await userEvent.keyboard('{Enter}');
    expect(controls.snooze).toHaveBeenCalledWith(57_600_000);
    expect(menu()).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it('leaves the menu on Tab', async () => {
    const { button } = renderHero();
    await userEvent.click(button);
    await userEvent.tab();
    expect(menu()).toBeNull();
  });
});
