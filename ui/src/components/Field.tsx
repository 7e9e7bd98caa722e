import type { ReactNode } from 'react';

export interface FieldProps {
  label: string;
  hint?: ReactNode;
  /** Id of the control, when it is a form element the label can name. */
  htmlFor?: string;
  children: ReactNode;
}

export function Field({ label, hint, htmlFor, children }: FieldProps) {
  return (
    <div className="field">
      <div>
        {htmlFor ? (
          <label className="field-label" htmlFor={htmlFor}>
            {label}
          </label>
        ) : (
          <div className="field-label">{label}</div>
        )}
        {hint != null && <div className="field-hint">{hint}</div>}
      </div>
      {children}
    </div>
  );
}
