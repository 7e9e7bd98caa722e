import { Icon } from '../components/Icon';
import type { Tone } from './headline';

export interface ProtectionSwitchProps {
  active: boolean;
  tone: Tone;
  busy: boolean;
  onToggle(): void;
}

/**
 * The big round switch on the Home page. Its motion (the idle glow's breathing, the
 * active arc's turns and the shield's breathing) plays a few cycles whenever the switch
 * turns on or off or its tone changes: the keyed parts start afresh then.
 */
export function ProtectionSwitch({ active, tone, busy, onToggle }: ProtectionSwitchProps) {
  return (
    <button
      type="button"
      className={`protection-switch tone-${tone} ${active ? 'is-active' : 'is-idle'}`}
      aria-label={active ? 'Turn protection off' : 'Turn protection on'}
      disabled={busy}
      onClick={onToggle}
    >
      <span key={active ? 'glow-active' : 'glow-idle'} className="protection-switch-glow" aria-hidden="true" />
      {active && <span key={tone} className="protection-switch-arc" aria-hidden="true" />}
      <span className="protection-switch-disc" aria-hidden="true">
        {active ? (
          <Icon key={tone} name="shield" size={38} stroke={1.7} className="protection-switch-shield" />
        ) : (
          <Icon name="play" size={34} stroke={1.7} />
        )}
      </span>
    </button>
  );
}
