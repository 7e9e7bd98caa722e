import { useState } from 'react';
import { PageBody } from '../components/PageBody';
import { useUiStore } from '../state/uiStore';
import { CounterRow } from './CounterRow';
import { headlineFor } from './headline';
import { HeroCard } from './HeroCard';
import { TrailCard, VerdictCard } from './HomeCards';
import { greeting } from './homeText';
import { useProtectionControls } from './useProtectionControls';

export function HomeView() {
  const status = useUiStore((s) => s.status);
  const protection = useUiStore((s) => s.protection);
  const alerts = useUiStore((s) => s.alerts);
  const grade = useUiStore((s) => s.grade);
  const name = useUiStore((s) => s.auth.name);
  const controls = useProtectionControls();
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
        <TrailCard active={active} />
        <VerdictCard />
      </div>
    </PageBody>
  );
}
