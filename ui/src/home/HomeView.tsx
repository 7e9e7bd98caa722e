import { useState } from 'react';
import { Card } from '../components/Card';
import { PageBody } from '../components/PageBody';
import { useRedrawEvery } from '../hooks/useRedraw';
import { useUiStore } from '../state/uiStore';
import { CounterRow } from './CounterRow';
import { headlineFor } from './headline';
import { HeroCard } from './HeroCard';
import { greeting } from './homeText';
import { LatestVerdict } from './LatestVerdict';
import { ThoughtTrail } from './ThoughtTrail';
import { useProtectionControls } from './useProtectionControls';

export function HomeView() {
  const status = useUiStore((s) => s.status);
  const protection = useUiStore((s) => s.protection);
  const alerts = useUiStore((s) => s.alerts);
  const thoughts = useUiStore((s) => s.thoughts);
  const latestVerdict = useUiStore((s) => s.latestVerdict);
  const grade = useUiStore((s) => s.grade);
  const name = useUiStore((s) => s.auth.name);
  const controls = useProtectionControls();
  useRedrawEvery(30_000);
  const now = Date.now();
  // The time of day is fixed when the page is shown; the name follows the
  // account, whose answer usually arrives after the first draw.
  const [hour] = useState(() => new Date().getHours());
  const hello = greeting(hour, name);

  const active = status.active;
  // A page reloaded while protection runs still reads "off" until the next state event.
  const shownMode = !active ? 'off' : protection.mode === 'off' ? 'active' : protection.mode;
  const headline = headlineFor(shownMode, status.badge, protection.reason);
  const threatCount = alerts.filter((a) => a.verdict !== 'safe').length;

  return (
    <PageBody>
      <p className="home-greeting">{hello}</p>
      <HeroCard active={active} mode={shownMode} headline={headline} grade={grade} controls={controls} />
      <CounterRow frames={status.frames_captured} threats={threatCount} startedAt={status.started_at} />
      <div className="home-columns">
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
          <ThoughtTrail thoughts={thoughts} now={now} />
        </Card>
        <Card className="verdict-card">
          <div className="card-heading-row">
            <h2 className="card-heading">Latest verdict</h2>
          </div>
          <LatestVerdict verdict={latestVerdict} now={now} />
        </Card>
      </div>
    </PageBody>
  );
}
