import { Divider } from '../components/Divider';
import { Field } from '../components/Field';
import { ToggleRow } from '../components/ToggleRow';
import type { TabProps } from './GeneralTab';
import { PLATFORM_WORDS } from '../platformWords';

export function ProtectionTab({ working, update }: TabProps) {
  return (
    <div className="settings-fields">
      <div>
        <ToggleRow
          label="Redact personal info"
          hint={`Minimise PII before any frame leaves your ${PLATFORM_WORDS.thisComputer}`}
          on={working.redact_pii}
          onToggle={() => update({ redact_pii: !working.redact_pii })}
        />
        <Divider />
        <ToggleRow
          label="Clipboard guard"
          hint="Warn on credential and crypto-address clipboard risks"
          on={working.clipboard_guard}
          onToggle={() => update({ clipboard_guard: !working.clipboard_guard })}
        />
        <Divider />
        <ToggleRow
          label="Voice alerts"
          hint="Speak the recommended action aloud on a danger"
          on={working.voice_alerts}
          onToggle={() => update({ voice_alerts: !working.voice_alerts })}
        />
      </div>
      <Field label="Vision model" hint="Any OpenRouter multimodal model id" htmlFor="settings-model">
        <input
          id="settings-model"
          className="input mono"
          value={working.vision_model}
          placeholder="qwen/qwen3-vl-8b-instruct"
          spellCheck={false}
          onChange={(e) => update({ vision_model: e.target.value })}
        />
      </Field>
      <Field
        label="OpenRouter API key"
        hint="Optional — analyse without a NORVA sign-in. Stored in your Keychain, never on disk."
        htmlFor="settings-key"
      >
        <input
          id="settings-key"
          className="input mono"
          type="password"
          value={working.openrouter_key}
          placeholder="sk-or-v1-…"
          spellCheck={false}
          autoComplete="off"
          onChange={(e) => update({ openrouter_key: e.target.value })}
        />
      </Field>
    </div>
  );
}
