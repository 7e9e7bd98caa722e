import { CountUp } from '../components/CountUp';
import { useRedrawEvery } from '../hooks/useRedraw';
import { underGuardText } from './homeText';

export interface CounterRowProps {
  frames: number;
  threats: number;
  startedAt: number | null;
}

export function CounterRow({ frames, threats, startedAt }: CounterRowProps) {
  useRedrawEvery(30_000);
  const now = Date.now();
  return (
    <div className="counter-row motion-host">
      <div className="counter">
        <div className="counter-value mono tone-accent">
          <CountUp value={frames} />
        </div>
        <div className="counter-label">frames screened</div>
      </div>
      <div className="counter">
        <div className={`counter-value mono ${threats > 0 ? 'tone-danger' : 'tone-safe'}`}>
          <CountUp value={threats} />
        </div>
        <div className="counter-label">threats flagged</div>
      </div>
      <div className="counter">
        <div className="counter-value mono">{underGuardText(startedAt, now)}</div>
        <div className="counter-label">under guard</div>
      </div>
    </div>
  );
}
