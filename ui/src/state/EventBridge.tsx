import { useEffect } from 'react';
import { wireEvents } from './eventWiring';

/** Keeps the main window's store in step with the back end while mounted. */
export function EventBridge(): null {
  useEffect(() => wireEvents(), []);
  return null;
}
