import { useEffect, useState } from 'react';
import { useAuthController } from '../auth/AuthController';
import { subscribeEvent } from '../bridge/bridge';
import { Icon } from '../components/Icon';
import { LogoMark } from '../components/LogoMark';
import { SERVICE_DOMAIN } from '../defaults';
import type { AuthError } from '../types';
import { PLATFORM_WORDS } from '../platformWords';

type Phase = 'idle' | 'waiting' | 'error';

export function authErrorText(payload: Partial<AuthError> | null | undefined): string {
  return payload?.reason || "We couldn't complete sign-in.";
}

export function WelcomeScreen({ onContinue }: { onContinue(): void }) {
  const { signIn, signUp } = useAuthController();
  const [phase, setPhase] = useState<Phase>('idle');
  const [error, setError] = useState('');

  useEffect(() => {
    const stop = subscribeEvent<AuthError>('sentrel:auth-error', (payload) => {
      setPhase('error');
      setError(authErrorText(payload));
    });
    return () => {
      void stop.then((unlisten) => unlisten());
    };
  }, []);

  const open = (go: () => Promise<boolean>) => {
    setPhase('waiting');
    void go();
  };

  return (
    <main className="first-run">
      <div className="card motion-host welcome-card fade-up">
        <LogoMark size={56} radius={17} />
        <h1 className="welcome-heading">NORVA</h1>
        <p className="welcome-line">
          Your AI cybersecurity agent for this {PLATFORM_WORDS.thisComputer}. Sign in with your {SERVICE_DOMAIN} account to turn on real-time protection.
        </p>
        {phase === 'waiting' ? (
          <div className="card-inner motion-host welcome-waiting" role="status">
            <Icon name="spark" size={18} className="spin" style={{ color: 'var(--color-accent)' }} />
            <div className="welcome-waiting-title">Waiting for your browser…</div>
            <p className="welcome-waiting-line">Finish signing in on {SERVICE_DOMAIN}. We'll connect automatically.</p>
            <button type="button" className="btn btn-ghost btn-sm" onClick={() => open(signIn)}>
              Reopen browser
            </button>
          </div>
        ) : (
          <div className="welcome-buttons">
            <button type="button" className="btn btn-primary btn-block" onClick={() => open(signIn)}>
              <Icon name="external" size={15} />
              Sign in
            </button>
            <button type="button" className="btn btn-outline btn-block" onClick={() => open(signUp)}>
              <Icon name="external" size={15} />
              Create an account
            </button>
            {phase === 'error' && (
              <p className="welcome-error" role="alert">
                {error}
              </p>
            )}
          </div>
        )}
        <button type="button" className="btn-text" onClick={onContinue}>
          Continue in trial mode
        </button>
      </div>
    </main>
  );
}
