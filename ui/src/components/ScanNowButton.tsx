import { Icon } from './Icon';
import type { GlyphName } from './glyphs';

export interface ScanNowButtonProps {
  icon: GlyphName;
  scanning: boolean;
  onScan: () => void;
}

/** A scan page's header button: its glyph spins and it stays disabled while a scan runs. */
export function ScanNowButton({ icon, scanning, onScan }: ScanNowButtonProps) {
  return (
    <button type="button" className="btn btn-accent btn-sm" disabled={scanning} onClick={onScan}>
      <Icon name={icon} size={15} className={scanning ? 'spin' : undefined} />
      {scanning ? 'Scanning…' : 'Scan now'}
    </button>
  );
}
