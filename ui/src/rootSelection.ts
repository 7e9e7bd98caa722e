export type RootKind = 'quickask' | 'main';

/** The quick-ask panel runs exactly under the fragment "quickask". */
export function rootFor(hash: string): RootKind {
  return hash.replace(/^#/, '') === 'quickask' ? 'quickask' : 'main';
}
