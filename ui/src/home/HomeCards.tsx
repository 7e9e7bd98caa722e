import { memo } from 'react';
import { Card } from '../components/Card';
import { useRedrawEvery } from '../hooks/useRedraw';
import { useUiStore } from '../state/uiStore';
import { LatestVerdict } from './LatestVerdict';
import { ThoughtTrail } from './ThoughtTrail';

// The two lower cards of Home read their own store keys, so a new thought redraws only
// the trail and a verdict only its card; each keeps its relative times fresh by itself.

export const TrailCard = memo(function TrailCard({ active }: { active: boolean }) {
  const thoughts = useUiStore((s) => s.thoughts);
  useRedrawEvery(30_000);
  return (
    <Card className="trail-card motion-host">
      <div className="card-heading-row">
        <h2 className="card-heading">Trail of thought</h2>
        {active ? (
          <span className="live-indicator mono">
            {/* Its halo pulses a few times when protection comes on; each new thought has
                its own motion in the trail. */}
            <span className="live-dot" aria-hidden="true" /> live
          </span>
        ) : (
          <span className="chip chip-neutral">idle</span>
        )}
      </div>
      <ThoughtTrail thoughts={thoughts} now={Date.now()} />
    </Card>
  );
});

export const VerdictCard = memo(function VerdictCard() {
  const latestVerdict = useUiStore((s) => s.latestVerdict);
  useRedrawEvery(30_000);
  return (
    <Card className="verdict-card">
      <div className="card-heading-row">
        <h2 className="card-heading">Latest verdict</h2>
      </div>
      <LatestVerdict verdict={latestVerdict} now={Date.now()} />
    </Card>
  );
});
