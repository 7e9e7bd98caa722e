import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';
import { initialUiState, useUiStore } from '../state/uiStore';
import { useToastStore } from '../state/toastStore';

afterEach(() => {
  // The overlay's tests run in a plain Node environment with their own DOM.
  if (typeof window !== 'undefined') {
    cleanup();
    delete window.__NORVA__;
    window.localStorage.clear();
  }
  useUiStore.setState(initialUiState());
  useToastStore.setState({ toasts: [] });
});

// Warm the on-demand bridge chunks so the first test does not pay for loading them.
await Promise.all([
  import('../bridge/chunks/shell-commands'),
  import('../bridge/chunks/shell-events'),
  import('../bridge/chunks/shell-url'),
]);
