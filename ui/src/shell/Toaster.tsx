import { Icon } from '../components/Icon';
import { useToastStore, type ToastVariant } from '../state/toastStore';

function VariantIcon({ variant }: { variant: ToastVariant }) {
  // Circled check, exclamation mark or letter i.
  const inner =
    variant === 'success' ? (
      <path d="M8.5 12.2l2.4 2.4 4.6-4.9" />
    ) : variant === 'error' ? (
      <path d="M12 7.8v5M12 16.2v.01" />
    ) : (
      <path d="M12 11v5M12 7.8v.01" />
    );
  return (
    <svg className="toast-icon" width={15} height={15} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <circle cx="12" cy="12" r="9" />
      {inner}
    </svg>
  );
}

export function Toaster() {
  const toasts = useToastStore((s) => s.toasts);
  const dismiss = useToastStore((s) => s.dismiss);
  return (
    <div className="toaster" aria-live="polite">
      {toasts.map((t) => (
        <div key={t.id} className={`toast toast-${t.variant} fade-up`} role={t.variant === 'error' ? 'alert' : 'status'}>
          <VariantIcon variant={t.variant} />
          <span className="toast-message">{t.message}</span>
          <button type="button" className="toast-close" aria-label="Dismiss" onClick={() => dismiss(t.id)}>
            <Icon name="x" size={13} />
          </button>
        </div>
      ))}
    </div>
  );
}
