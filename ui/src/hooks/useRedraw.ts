import { useEffect, useReducer } from 'react';
import { pageShown } from '../state/shownStore';

/**
 * Redraws the component every `intervalMs`, for texts that depend on the
 * clock ("3m ago"). Components read Date.now() while drawing, so a redraw
 * for any other reason is never behind either. A hidden page skips the
 * redraws and catches up once when it is shown again.
 */
export function useRedrawEvery(intervalMs: number): void {
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    let missed = false;
    const timer = setInterval(() => {
      if (!pageShown()) missed = true;
      else redraw();
    }, intervalMs);
    const onVisibilityChange = () => {
      if (!missed || !pageShown()) return;
      missed = false;
      redraw();
    };
    document.addEventListener('visibilitychange', onVisibilityChange);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisibilityChange);
    };
  }, [intervalMs]);
}
