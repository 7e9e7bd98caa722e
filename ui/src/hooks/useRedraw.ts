import { useEffect, useReducer } from 'react';

/**
 * Redraws the component every `intervalMs`, for texts that depend on the
 * clock ("3m ago"). Components read Date.now() while drawing, so a redraw
 * for any other reason is never behind either.
 */
export function useRedrawEvery(intervalMs: number): void {
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    const timer = setInterval(redraw, intervalMs);
    return () => clearInterval(timer);
  }, [intervalMs]);
}
