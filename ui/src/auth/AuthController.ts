import { useEffect } from 'react';
import { commandApi } from '../bridge/commandApi';
import { openExternal, subscribeEvent } from '../bridge/bridge';
import { useUiStore } from '../state/uiStore';
import type { AuthState } from '../types';

/** The service's base URL without trailing slashes. */
export function serviceBase(proxyUrl: string): string {
  return proxyUrl.replace(/\/+$/, '');
}

export function signInUrl(proxyUrl: string): string {
  return `${serviceBase(proxyUrl)}/signin?from=desktop`;
}

export function signUpUrl(proxyUrl: string): string {
  return `${serviceBase(proxyUrl)}/signup?from=desktop`;
}

export interface AuthController {
  auth: AuthState;
  isAuthenticated: boolean;
  signIn(): Promise<boolean>;
  signUp(): Promise<boolean>;
  signOut(): Promise<void>;
}

/**
 * The shared sign-in state. Each view using it refreshes the state from the
 * back end when first shown and follows sign-ins and sign-outs while shown.
 */
export function useAuthController(): AuthController {
  const auth = useUiStore((s) => s.auth);

  useEffect(() => {
    let live = true;
    const { setAuth } = useUiStore.getState();
    void commandApi.getAuth().then((a) => {
      if (live) setAuth(a);
    });
    const unlisten = subscribeEvent<AuthState>('sentrel:auth-changed', (a) => {
      if (live) setAuth(a);
    });
    return () => {
      live = false;
      void unlisten.then((stop) => stop());
    };
  }, []);

  return {
    auth,
    isAuthenticated: auth.signed_in,
    signIn: () => openExternal(signInUrl(useUiStore.getState().settings.proxy_url)),
    signUp: () => openExternal(signUpUrl(useUiStore.getState().settings.proxy_url)),
    signOut: async () => {
      const next = await commandApi.signOut();
      useUiStore.getState().setAuth(next);
    },
  };
}
