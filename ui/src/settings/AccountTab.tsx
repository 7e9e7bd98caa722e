import { useAuthController } from '../auth/AuthController';
import { Icon } from '../components/Icon';
import { SERVICE_DOMAIN } from '../defaults';

export function AccountTab() {
  const { auth, isAuthenticated, signIn, signOut } = useAuthController();
  if (isAuthenticated) {
    return (
      <div className="card-inner account-card">
        <div className="account-caption">Signed in as</div>
        <div className="account-name">{auth.name || auth.email}</div>
        <div className="mono account-email">{auth.email}</div>
        <button type="button" className="btn btn-ghost btn-sm" onClick={() => void signOut()}>
          Sign out
        </button>
      </div>
    );
  }
  return (
    <div className="card-inner account-card account-trial">
      <div className="account-name">Trial mode</div>
      <p className="account-line">Sign in with your {SERVICE_DOMAIN} account for full cloud protection.</p>
      <button type="button" className="btn btn-accent btn-sm" onClick={() => void signIn()}>
        <Icon name="external" size={14} />
        Sign in
      </button>
    </div>
  );
}
