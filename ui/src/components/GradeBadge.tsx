export type GradeTone = 'safe' | 'warn' | 'crisis' | 'neutral';

export function gradeLetter(grade: string | null | undefined): string {
  return grade ? grade.charAt(0).toUpperCase() : '?';
}

export function gradeTone(letter: string): GradeTone {
  if (letter === 'A' || letter === 'B') return 'safe';
  if (letter === 'C' || letter === 'D') return 'warn';
  if (letter === 'F') return 'crisis';
  return 'neutral';
}

export interface GradeBadgeProps {
  grade: string | null | undefined;
  size?: number;
}

export function GradeBadge({ grade, size = 44 }: GradeBadgeProps) {
  const letter = gradeLetter(grade);
  return (
    <span
      className={`grade-badge grade-${gradeTone(letter)}`}
      style={{ width: size, height: size, fontSize: size * 0.45 }}
      role="img"
      aria-label={`Grade ${letter}`}
    >
      {letter}
    </span>
  );
}
