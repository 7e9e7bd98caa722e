import type { CSSProperties, ReactNode } from 'react';

export interface CardProps {
  children: ReactNode;
  style?: CSSProperties;
  padding?: number | string;
  className?: string;
}

export function Card({ children, style, padding = 22, className }: CardProps) {
  return (
    <div className={className ? `card ${className}` : 'card'} style={{ padding, ...style }}>
      {children}
    </div>
  );
}
