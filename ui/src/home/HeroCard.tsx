import { commandApi } from '../bridge/commandApi';
import { GradeBadge } from '../components/GradeBadge';
import { Icon } from '../components/Icon';
import type { ProtectionMode } from '../types';
import type { Headline } from './headline';
import { ProtectionSwitch } from './ProtectionSwitch';
import { SnoozeMenu } from './SnoozeMenu';
import type { ProtectionControls } from './useProtectionControls';
import { PLATFORM_WORDS } from '../platformWords';

export interface HeroCardProps {
  active: boolean;
  mode: ProtectionMode;
  headline: Headline;
  grade: string | null;
  controls: ProtectionControls;
}

async function grantScreenRecording(): Promise<void> {
  const answer = await commandApi.requestPermission('screen');
  if (answer !== 'granted') await commandApi.openSystemSettings('Privacy_ScreenCapture');
}

export function HeroCard({ active, mode, headline, grade, controls }: HeroCardProps) {
  const { busy } = controls;
  const toggle = () => void (active ? controls.stop() : controls.start());
  const tint = headline.tone === 'safe' && active ? 'teal' : headline.tone === 'danger' ? 'red' : 'blue';

  return (
    <section className={`card motion-host hero-card hero-tint-${tint}`}>
      <ProtectionSwitch active={active} tone={headline.tone} busy={busy} onToggle={toggle} />
      <div className="hero-main">
        <h1 className="hero-headline">{headline.headline}</h1>
        <p className="hero-line">{headline.line}</p>
        <div className="hero-actions">
          <button type="button" className="btn btn-primary" disabled={busy} onClick={toggle}>
            <Icon name={active ? 'pause' : 'play'} size={16} />
            {active ? 'Turn off' : 'Turn on'}
          </button>
          {active && mode === 'blind' && (
            <button type="button" className="btn btn-accent" onClick={() => void grantScreenRecording()}>
              <Icon name="eye" size={16} />
              Grant Screen Recording
            </button>
          )}
          <button
            type="button"
            className="btn btn-ghost"
            title="Analyze the screen right now"
            disabled={busy}
            onClick={() => void controls.checkNow()}
          >
            <Icon name="eye" size={16} />
            Is this real?
            <span className="kbd-hint mono" aria-hidden="true">
              {PLATFORM_WORDS.checkShortcut}
            </span>
          </button>
          {active && <SnoozeMenu onSnooze={(ms) => void controls.snooze(ms)} />}
        </div>
      </div>
      {grade && (
        <div className="hero-grade">
          <GradeBadge grade={grade} size={56} />
          <span className="hero-grade-caption">posture</span>
        </div>
      )}
    </section>
  );
}
