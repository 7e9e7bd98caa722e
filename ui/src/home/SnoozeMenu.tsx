import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { Icon } from '../components/Icon';
import { SNOOZE_CHOICES } from './homeText';

type Focus = 'first' | 'last';

/**
 * The Snooze button and its menu. Keyboard use follows the usual menu-button
 * pattern: opening focuses a choice, the arrow keys (and Home/End) move
 * between choices, Escape closes, and Tab leaves. Whenever the menu closes
 * with the focus inside it, or with the focus nowhere, the button takes it back.
 */
export function SnoozeMenu({ onSnooze }: { onSnooze(ms: number): void }) {
  const [open, setOpen] = useState<Focus | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const menuId = useId();

  const items = () => [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];

  const close = (refocus: boolean) => {
    setOpen(null);
    if (refocus) button.current?.focus();
  };

  useEffect(() => {
    if (!open) return;
    const choices = items();
    (open === 'first' ? choices[0] : choices[choices.length - 1])?.focus();

    // Runs on click rather than press, once the press has moved the focus
    // (to another control, or to nowhere when it landed on plain content).
    const onOutsideClick = (event: MouseEvent) => {
      const target = event.target as Node;
      if (menu.current?.contains(target) || button.current?.contains(target)) return;
      const focused = document.activeElement;
      close(!focused || focused === document.body || !!menu.current?.contains(focused));
    };
    document.addEventListener('click', onOutsideClick, true);
    return () => document.removeEventListener('click', onOutsideClick, true);
  }, [open]);

  const onMenuKeyDown = (event: KeyboardEvent) => {
    const choices = items();
    const at = choices.indexOf(document.activeElement as HTMLElement);
    const move: Record<string, number | undefined> = {
      ArrowDown: (at + 1) % choices.length,
      ArrowUp: (at - 1 + choices.length) % choices.length,
      Home: 0,
      End: choices.length - 1,
    };
    const next = move[event.key];
    if (next !== undefined) {
      event.preventDefault();
      choices[next]?.focus();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      close(true);
    } else if (event.key === 'Tab') {
      close(false);
    }
  };

  const onButtonKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setOpen(event.key === 'ArrowDown' ? 'first' : 'last');
    } else if (event.key === 'Escape' && open) {
      event.preventDefault();
      close(true);
    }
  };

  return (
    <div className="snooze">
      <button
        ref={button}
        type="button"
        className="btn btn-ghost"
        aria-expanded={open !== null}
        aria-haspopup="menu"
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((was) => (was ? null : 'first'))}
        onKeyDown={onButtonKeyDown}
      >
        <Icon name="moon" size={16} />
        Snooze
      </button>
      {open && (
        <div ref={menu} id={menuId} className="snooze-menu fade-in" role="menu" aria-label="Snooze" onKeyDown={onMenuKeyDown}>
          {SNOOZE_CHOICES.map((choice) => (
            <button
              key={choice.label}
              type="button"
              role="menuitem"
              tabIndex={-1}
              className="snooze-choice"
              onClick={() => {
                close(true);
                onSnooze(choice.ms);
              }}
            >
              {choice.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
