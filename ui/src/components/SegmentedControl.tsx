export interface SegmentedControlProps<T extends string> {
  options: readonly T[];
  value: T | string;
  onChange(option: T): void;
  label?: string;
}

export const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function SegmentedControl<T extends string>({ options, value, onChange, label }: SegmentedControlProps<T>) {
  return (
    <div className="segmented" role="group" aria-label={label}>
      {options.map((option) => (
        <button
          key={option}
          type="button"
          className="segmented-option"
          aria-pressed={option === value}
          onClick={() => onChange(option)}
        >
          {capitalise(option)}
        </button>
      ))}
    </div>
  );
}
