import type { ReactNode } from 'react';

/** The scrolling content area of a main-window page. */
export function PageBody({ children }: { children: ReactNode }) {
  return (
    <div className="page-body">
      <div className="page-body-inner">{children}</div>
    </div>
  );
}
