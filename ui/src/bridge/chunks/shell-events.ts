// Loaded on demand; reads the shell's bridge object at call time and depends
// on nothing else in the bundle.
export function listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
  const bridge = window.__NORVA__;
  if (!bridge) return Promise.reject('desktop bridge unavailable');
  return bridge.listen(event, handler);
}
