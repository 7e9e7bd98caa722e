// PLACEHOLDERS: stand-ins for the screens that are still being built. Each
// keeps the props of the real component so the frame around it is final.
// This file goes away when the real screens land.
import { PageBody } from '../components/PageBody';
import { PageHeader } from '../components/PageHeader';

export function PlaceholderPage({ title }: { title: string }) {
  return (
    <PageBody>
      <PageHeader title={title} subtitle="Placeholder: this page is not built yet." />
    </PageBody>
  );
}

export function PlaceholderWelcomeScreen({ onContinue }: { onContinue(): void }) {
  return (
    <div className="placeholder-screen">
      <p>Placeholder welcome screen.</p>
      <button type="button" className="btn btn-primary" onClick={onContinue}>
        Continue in trial mode
      </button>
    </div>
  );
}

export function PlaceholderOnboardingFlow({ onComplete }: { onComplete(): void }) {
  return (
    <div className="placeholder-screen">
      <p>Placeholder onboarding.</p>
      <button type="button" className="btn btn-primary" onClick={onComplete}>
        Enter NORVA
      </button>
    </div>
  );
}

export function PlaceholderSettingsDialog() {
  return null;
}

export function PlaceholderQuickAskPanel() {
  return <div className="placeholder-screen">Placeholder quick-ask panel.</div>;
}
