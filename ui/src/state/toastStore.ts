import { create } from 'zustand';

export type ToastVariant = 'success' | 'error' | 'info';

export interface Toast {
  id: string;
  message: string;
  variant: ToastVariant;
}

export const TOAST_LIFETIME_MS = 3000;

interface ToastState {
  toasts: Toast[];
  push(message: string, variant?: ToastVariant): string;
  dismiss(id: string): void;
}

function toastId(): string {
  return `t-${Date.now()}-${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`;
}

export const useToastStore = create<ToastState>()((set, get) => ({
  toasts: [],
  push(message, variant = 'info') {
    const id = toastId();
    set({ toasts: [...get().toasts, { id, message, variant }] });
    // Each toast has its own timer, so newer toasts never extend older ones.
    setTimeout(() => get().dismiss(id), TOAST_LIFETIME_MS);
    return id;
  },
  dismiss(id) {
    set({ toasts: get().toasts.filter((t) => t.id !== id) });
  },
}));

export const toastActions = {
  success: (message: string) => useToastStore.getState().push(message, 'success'),
  error: (message: string) => useToastStore.getState().push(message, 'error'),
  info: (message: string) => useToastStore.getState().push(message, 'info'),
};
