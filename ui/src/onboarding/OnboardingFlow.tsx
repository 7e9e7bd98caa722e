import { useState } from 'react';
import { Icon } from '../components/Icon';
import { LogoMark } from '../components/LogoMark';
import { nextStep, type OnboardingStep } from './onboardingModel';
import { PermissionStepCard } from './PermissionStepCard';
import { RevealStep } from './RevealStep';

export function OnboardingFlow({ onComplete }: { onComplete(): void }) {
  const [step, setStep] = useState<OnboardingStep>({ step: 'welcome' });
  const next = () => setStep(nextStep);

  return (
    <main className="first-run">
      <div className="onboarding-column">
        {step.step === 'welcome' && (
          <div className="card motion-host onboarding-card fade-up onboarding-welcome">
            <LogoMark size={66} radius={20} />
            <h1 className="onboarding-title">Meet your agent</h1>
            <p className="onboarding-text">
              NORVA watches your screen and your network for scams, phishing, and compromised software — and shows you
              exactly what it's thinking. Let's grant it what it needs.
            </p>
            <button type="button" className="btn btn-primary btn-block" onClick={next}>
              <Icon name="send" size={15} />
              Get started
            </button>
          </div>
        )}
        {step.step === 'perms' && <PermissionStepCard key={step.index} index={step.index} onNext={next} />}
        {step.step === 'reveal' && <RevealStep onComplete={onComplete} />}
      </div>
    </main>
  );
}
