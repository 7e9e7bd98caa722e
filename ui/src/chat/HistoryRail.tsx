import { Icon } from '../components/Icon';
import { relativeTime } from '../format/format';
import type { ChatSession } from '../types';

export interface HistoryRailProps {
  shown: boolean;
  sessions: ChatSession[];
  openId: string | null;
  onNew(): void;
  onOpen(id: string): void;
  onDelete(id: string): void;
}

export function HistoryRail({ shown, sessions, openId, onNew, onOpen, onDelete }: HistoryRailProps) {
  return (
    <aside className={`chat-rail glass-rail${shown ? '' : ' is-hidden'}`} aria-label="Chat history" inert={!shown}>
      <div className="chat-rail-inner">
        <button type="button" className="btn btn-ghost btn-sm btn-block" onClick={onNew}>
          <Icon name="plus" size={15} />
          New chat
        </button>
        {sessions.length === 0 ? (
          <p className="chat-rail-empty">Your conversations will appear here.</p>
        ) : (
          <ul className="chat-sessions">
            {sessions.map((s) => {
              const title = s.title || 'New chat';
              const open = s.id === openId;
              return (
                <li key={s.id} className={`chat-session${open ? ' is-open' : ''}`}>
                  <button
                    type="button"
                    className="chat-session-open"
                    aria-current={open ? 'true' : undefined}
                    onClick={() => onOpen(s.id)}
                  >
                    <span className="chat-session-title">{title}</span>
                    <span className="chat-session-time mono">{relativeTime(s.updated_at)}</span>
                  </button>
                  <button
                    type="button"
                    className="chat-session-delete"
                    title="Delete chat"
                    aria-label={`Delete chat ${title}`}
                    onClick={() => onDelete(s.id)}
                  >
                    <Icon name="x" size={13} />
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </aside>
  );
}
