import { Field } from '../components/Field';
import { SegmentedControl } from '../components/SegmentedControl';
import type { SentrelSettings } from '../types';
import { PERSONA_OPTIONS, SENSITIVITY_OPTIONS, SLIDER_MAX_MS, SLIDER_MIN_MS, sliderValue, wholeSeconds } from './settingsModel';

export interface TabProps {
  working: SentrelSettings;
  update(patch: Partial<SentrelSettings>): void;
}

export function GeneralTab({ working, update }: TabProps) {
  return (
    <div className="settings-fields">
      <Field label="Capture interval" hint={`Screen a frame every ${wholeSeconds(working.interval_ms)}`} htmlFor="settings-interval">
        <div className="slider-row">
          <input
            id="settings-interval"
            type="range"
            min={SLIDER_MIN_MS}
            max={SLIDER_MAX_MS}
            step={1000}
            value={sliderValue(working.interval_ms)}
            onChange={(e) => update({ interval_ms: Number(e.target.value) })}
          />
          <span className="mono slider-value">{wholeSeconds(working.interval_ms)}</span>
        </div>
      </Field>
      <Field label="Sensitivity" hint="Higher catches more, with more cloud checks">
        <SegmentedControl
          label="Sensitivity"
          options={SENSITIVITY_OPTIONS}
          value={working.sensitivity}
          onChange={(sensitivity) => update({ sensitivity })}
        />
      </Field>
      <Field label="Persona" hint="Tailors what the agent weighs most heavily">
        <SegmentedControl label="Persona" options={PERSONA_OPTIONS} value={working.persona} onChange={(persona) => update({ persona })} />
      </Field>
    </div>
  );
}
