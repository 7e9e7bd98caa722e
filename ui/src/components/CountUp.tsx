import { useEffect, useRef, useState } from 'react';
import { prefersReducedMotion } from './motion';

/** The shown value at time fraction t of a count from `from` to `to` (ease-out cubic). */
export function countUpValue(from: number, to: number, t: number): number {
  const clamped = Math.min(1, Math.max(0, t));
  return Math.round(from + (to - from) * (1 - (1 - clamped) ** 3));
}

export interface CountUpProps {
  value: number;
  duration?: number;
}

export function CountUp({ value, duration = 700 }: CountUpProps) {
  const [shown, setShown] = useState(0);
  // The value last reached, so a new target continues from where the count is.
  const reached = useRef(0);

  useEffect(() => {
    const from = reached.current;
    const to = value;
    const show = (v: number) => {
      reached.current = v;
      setShown(v);
    };
    if (from === to) return;
    if (duration <= 0 || prefersReducedMotion()) {
      show(countUpValue(from, to, 1));
      return;
    }
    const start = performance.now();
    let frame = 0;
    const step = (now: number) => {
      const t = (now - start) / duration;
      show(countUpValue(from, to, t));
      if (t < 1) frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [value, duration]);

  return <span className="tabular">{shown}</span>;
}
