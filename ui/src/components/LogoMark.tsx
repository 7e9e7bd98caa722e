export interface LogoMarkProps {
  size?: number;
  radius?: number;
}

export function LogoMark({ size = 28, radius }: LogoMarkProps) {
  const corner = radius ?? Math.round(size * 0.32);
  const mark = size * 0.62;
  return (
    <span
      className="logo-mark"
      aria-hidden="true"
      style={{ width: size, height: size, borderRadius: corner }}
    >
      <svg width={mark} height={mark} viewBox="0 0 24 24" fill="none" stroke="#0066ff" strokeWidth={2.7} strokeLinecap="round" strokeLinejoin="round">
        <path d="M5 12.5l4.5 4.5L19 7.5" />
      </svg>
    </span>
  );
}
