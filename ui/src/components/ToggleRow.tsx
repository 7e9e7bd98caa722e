export interface ToggleRowProps {
  label: string;
  hint?: string;
  on: boolean;
  onToggle(): void;
}

export function ToggleRow({ label, hint, on, onToggle }: ToggleRowProps) {
  return (
    <div className="toggle-row">
      <div className="toggle-row-text">
        <div className="toggle-row-label">{label}</div>
        {hint && <div className="toggle-row-hint">{hint}</div>}
      </div>
      <button
        type="button"
        className="switch"
        role="switch"
        aria-checked={on}
        aria-label={label}
        data-on={on ? 'true' : 'false'}
        onClick={onToggle}
      />
    </div>
  );
}
