import { Icon } from '../components/Icon';
import { categoryText, percentText, relativeTime } from '../format/format';
import type { Verdict } from '../types';

export function verdictChipClass(verdict: string): string {
  if (verdict === 'safe') return 'chip chip-safe';
  if (verdict === 'suspicious') return 'chip chip-warn';
  return 'chip chip-crisis';
}

export function LatestVerdict({ verdict, now }: { verdict: Verdict | null; now: number }) {
  if (!verdict) {
    return (
      <div className="verdict-clear">
        <span className="verdict-clear-tile">
          <Icon name="check" size={20} />
        </span>
        <div>
          <div className="verdict-clear-title">All clear</div>
          <p className="verdict-clear-body">Nothing flagged yet. The agent will surface anything suspicious here.</p>
        </div>
      </div>
    );
  }
  return (
    <div className="verdict">
      <div className="verdict-head">
        <span className={verdictChipClass(verdict.verdict)}>{verdict.verdict}</span>
        <span className="chip chip-neutral">{categoryText(verdict.category)}</span>
        <span className="verdict-meta mono">
          {percentText(verdict.confidence)} · {relativeTime(verdict.ts, now)}
        </span>
      </div>
      <p className="verdict-summary">{verdict.summary}</p>
      {verdict.recommended_action !== '' && (
        <div className="card-inner verdict-action">
          <strong>Do this: </strong>
          {verdict.recommended_action}
        </div>
      )}
    </div>
  );
}
