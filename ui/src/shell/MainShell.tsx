import { useEffect, useState } from 'react';
import { useAuthController } from '../auth/AuthController';
import { ChatView } from '../chat/ChatView';
import { HomeView } from '../home/HomeView';
import { NetworkView } from '../network/NetworkView';
import { OnboardingFlow } from '../onboarding/OnboardingFlow';
import { SettingsDialog } from '../settings/SettingsDialog';
import { SupplyChainView } from '../supply/SupplyChainView';
import { ThreatsView } from '../threats/ThreatsView';
import { WelcomeScreen } from '../welcome/WelcomeScreen';
import { EventBridge } from '../state/EventBridge';
import { useUiStore } from '../state/uiStore';
import type { PageId } from '../types';
import { ONBOARDED_FLAG, readFlag, setFlag, shellGate, TRIAL_CONTINUED_FLAG } from './flags';
import { installNavigationHook, pageFromFragment } from './navigation';
import { Sidebar } from './Sidebar';
import { Toaster } from './Toaster';

function ActivePage({ page }: { page: PageId }) {
  switch (page) {
    case 'threats':
      return <ThreatsView />;
    case 'chat':
      return <ChatView />;
    case 'network':
      return <NetworkView />;
    case 'supply':
      return <SupplyChainView />;
    default:
      return <HomeView />;
  }
}

function Dashboard() {
  const activePage = useUiStore((s) => s.activePage);

  // The tray navigates only while the dashboard is shown: a request that arrives on the
  // welcome or onboarding screen is dropped, not kept to fire later. The dialog closes
  // with the dashboard, so a sign-out does not leave it open for the next visit.
  useEffect(() => {
    const remove = installNavigationHook();
    const page = pageFromFragment(window.location.hash);
    if (page) window.__norva_navigate?.(page);
    return () => {
      remove();
      useUiStore.getState().closeSettings();
    };
  }, []);

  return (
    <div className="dashboard">
      <div className="titlebar-drag" data-drag-region="window" aria-hidden="true" />
      <Sidebar />
      <main className="page-area">
        <ActivePage key={activePage} page={activePage} />
      </main>
      <SettingsDialog />
    </div>
  );
}

/** The main window: sign-in and onboarding gates, then the dashboard. */
export function MainShell() {
  const { isAuthenticated } = useAuthController();
  const [trialContinued, setTrialContinued] = useState(() => readFlag(TRIAL_CONTINUED_FLAG));
  const [onboarded, setOnboarded] = useState(() => readFlag(ONBOARDED_FLAG));

  const gate = shellGate(isAuthenticated, trialContinued, onboarded);
  return (
    <>
      <EventBridge />
      {gate === 'welcome' && (
        <WelcomeScreen
          onContinue={() => {
            setFlag(TRIAL_CONTINUED_FLAG);
            setTrialContinued(true);
          }}
        />
      )}
      {gate === 'onboarding' && (
        <OnboardingFlow
          onComplete={() => {
            setFlag(ONBOARDED_FLAG);
            setOnboarded(true);
          }}
        />
      )}
      {gate === 'dashboard' && <Dashboard />}
      <Toaster />
    </>
  );
}
