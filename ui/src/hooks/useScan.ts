import { useState } from 'react';

/**
 * Runs a page's scan: `scanning` is true from the start until `run` settles,
 * whether it succeeds or fails. Answers the flag and the function that starts
 * a scan, ready for a button's onClick.
 */
export function useScan(run: () => Promise<void>): [scanning: boolean, scan: () => void] {
  const [scanning, setScanning] = useState(false);
  const scan = async () => {
    setScanning(true);
    try {
      await run();
    } finally {
      setScanning(false);
    }
  };
  return [scanning, () => void scan()];
}
