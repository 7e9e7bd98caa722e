// Loaded on demand; reads the shell's bridge object at call time and depends
// on nothing else in the bundle.
export function invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
  const bridge = window.__NORVA__;
  if (!bridge) return Promise.reject('desktop bridge unavailable');
  return bridge.invoke(cmd, args);
}
