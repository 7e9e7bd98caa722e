import type { ReactNode } from 'react';
import { Icon } from './Icon';
import type { GlyphName } from './glyphs';

export interface EmptyStateProps {
  icon: GlyphName;
  title: string;
  body?: ReactNode;
  action?: ReactNode;
}

export function EmptyState({ icon, title, body, action }: EmptyStateProps) {
  return (
    <div className="empty-state">
      <span className="empty-state-tile">
        <Icon name={icon} size={22} />
      </span>
      <h2 className="empty-state-title">{title}</h2>
      {body != null && <p className="empty-state-body">{body}</p>}
      {action != null && <div className="empty-state-action">{action}</div>}
    </div>
  );
}
