import { useEffect, useState } from 'react';
import { commandApi } from '../bridge/commandApi';
import { CountUp } from '../components/CountUp';
import { Icon } from '../components/Icon';
import { useUiStore } from '../state/uiStore';
import { gradeFromScore, REVEAL_DELAY_MS, thingsToFix } from './onboardingModel';

interface Results {
  score: number;
  toFix: number;
  devices: number;
}

export function RevealStep({ onComplete }: { onComplete(): void }) {
  const [results, setResults] = useState<Results | null>(null);
  const [ready, setReady] = useState(false);

  useEffect(() => {
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    void Promise.all([commandApi.machineCheck(), commandApi.networkScan()]).then(([machine, network]) => {
      if (!live) return;
      const store = useUiStore.getState();
      if (machine) store.setGrade(gradeFromScore(machine.score));
      if (network) store.setNetwork(network);
      setResults({ score: machine?.score ?? 0, toFix: thingsToFix(machine), devices: network?.devices.length ?? 0 });
      timer = setTimeout(() => setReady(true), REVEAL_DELAY_MS);
    });
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, []);

  if (!results) {
    return (
      <div className="card motion-host onboarding-card reveal-running fade-up" role="status">
        <Icon name="spark" size={26} className="spin" style={{ color: 'var(--color-accent)' }} />
        <h1 className="onboarding-title">Running your first scan…</h1>
        <p className="onboarding-text">Checking your machine hygiene and network in real time.</p>
      </div>
    );
  }
  return (
    <div className="card motion-host onboarding-card fade-up">
      <h1 className="onboarding-title">Here's where you stand</h1>
      <p className="onboarding-text">In under a minute, NORVA checked your whole setup.</p>
      <div className="reveal-tiles">
        <div className="card-inner motion-host reveal-tile">
          <div className="reveal-value mono tone-accent">
            <CountUp value={results.score} />
            /100
          </div>
          <div className="reveal-label">hygiene score</div>
        </div>
        <div className="card-inner motion-host reveal-tile">
          <div className={`reveal-value mono ${results.toFix > 0 ? 'tone-suspicious' : 'tone-safe'}`}>
            <CountUp value={results.toFix} />
          </div>
          <div className="reveal-label">things to fix</div>
        </div>
        <div className="card-inner motion-host reveal-tile">
          <div className="reveal-value mono tone-neutral">
            <CountUp value={results.devices} />
          </div>
          <div className="reveal-label">devices online</div>
        </div>
      </div>
      <button type="button" className="btn btn-primary btn-block" disabled={!ready} onClick={onComplete}>
        <Icon name="send" size={15} />
        Enter NORVA
      </button>
    </div>
  );
}
