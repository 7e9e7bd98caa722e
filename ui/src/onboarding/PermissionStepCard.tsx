import { useEffect, useState } from 'react';
import { commandApi } from '../bridge/commandApi';
import { isDesktopShell } from '../bridge/norvaBridge';
import { Icon } from '../components/Icon';
import type { PermissionAnswer } from '../types';
import { PERMISSION_STEPS } from './onboardingModel';

export interface PermissionStepCardProps {
  index: number;
  onNext(): void;
}

export function PermissionStepCard({ index, onNext }: PermissionStepCardProps) {
  const step = PERMISSION_STEPS[index];
  const last = index === PERMISSION_STEPS.length - 1;
  const [answer, setAnswer] = useState<PermissionAnswer>('prompt');
  const [requesting, setRequesting] = useState(false);
  const granted = answer === 'granted';

  useEffect(() => {
    let live = true;
    setAnswer('prompt');
    void commandApi.checkPermission(step.kind).then((a) => {
      if (live && a !== 'unknown') setAnswer(a);
    });
    return () => {
      live = false;
    };
  }, [step.kind]);

  const allow = async () => {
    // Outside the desktop app there is nothing to ask, so the step just counts as done.
    if (!isDesktopShell()) {
      setAnswer('granted');
      return;
    }
    setRequesting(true);
    try {
      const a = await commandApi.requestPermission(step.kind);
      setAnswer(a);
      if (a !== 'granted' && step.pane) await commandApi.openSystemSettings(step.pane);
    } finally {
      setRequesting(false);
    }
  };

  return (
    <div className="card motion-host onboarding-card fade-up">
      <div className="progress" aria-label={`Step ${index + 1} of ${PERMISSION_STEPS.length}`} role="img">
        {PERMISSION_STEPS.map((s, i) => (
          <span key={s.kind} className={`progress-segment${i <= index ? ' is-done' : ''}`} />
        ))}
      </div>
      <span className={`tile-52 ${granted ? 'tile-safe' : 'tile-accent'}`} aria-hidden="true">
        <Icon name={granted ? 'check' : step.glyph} size={24} />
      </span>
      <h1 className="onboarding-title">{step.title}</h1>
      <p className="onboarding-text">{step.why}</p>
      <div className="card-inner onboarding-value">
        <Icon name="lock" size={14} />
        <span>{step.value}</span>
      </div>
      {!granted ? (
        <div className="onboarding-actions">
          <button type="button" className="btn btn-accent btn-block" disabled={requesting} onClick={() => void allow()}>
            <Icon name={step.glyph} size={15} />
            {requesting ? 'Requesting…' : `Allow ${step.title}`}
          </button>
          <button type="button" className="btn-text" onClick={onNext}>
            Skip for now
          </button>
        </div>
      ) : step.restartAfterGrant ? (
        <div className="onboarding-actions">
          <p className="onboarding-note">A restart is needed for screen access to take effect.</p>
          <div className="onboarding-pair">
            <button type="button" className="btn btn-ghost" onClick={onNext}>
              Later
            </button>
            <button type="button" className="btn btn-primary" onClick={() => void commandApi.relaunch()}>
              Restart now
            </button>
          </div>
        </div>
      ) : (
        <div className="onboarding-actions">
          <button type="button" className="btn btn-primary btn-block" onClick={onNext}>
            <Icon name="send" size={15} />
            {last ? 'Finish setup' : 'Next'}
          </button>
        </div>
      )}
    </div>
  );
}
