import { commandApi } from '../bridge/commandApi';
import { newChat } from '../chat/chatActions';
import { Icon } from '../components/Icon';
import type { GlyphName } from '../components/glyphs';
import { LogoMark } from '../components/LogoMark';
import { headlineFor, statusDotClass } from '../home/headline';
import { useUiStore } from '../state/uiStore';
import type { PageId } from '../types';
import { PLATFORM_WORDS } from '../platformWords';

const NAV_ITEMS: ReadonlyArray<{ id: PageId; label: string; icon: GlyphName }> = [
  { id: 'home', label: 'Home', icon: 'home' },
  { id: 'threats', label: 'Threats', icon: 'shield' },
  { id: 'chat', label: 'Chat', icon: 'chat' },
  { id: 'network', label: 'Network', icon: 'network' },
  { id: 'supply', label: 'Supply chain', icon: 'supply' },
];

/** Starts an empty conversation and shows the Chat page. */
export async function startNewChat(): Promise<void> {
  await newChat();
  useUiStore.getState().setActivePage('chat');
}

/** The avatar letter: the name's, else the e-mail's, else "T" for Trial. */
export function avatarLetter(name: string, email: string): string {
  // By code point, so a name that starts outside the BMP keeps its whole first character.
  const [first = ''] = name || email || 'Trial';
  return first.toUpperCase();
}

export function Sidebar() {
  const collapsed = useUiStore((s) => s.sidebarCollapsed);
  const activePage = useUiStore((s) => s.activePage);
  const protection = useUiStore((s) => s.protection);
  const auth = useUiStore((s) => s.auth);
  const threatCount = useUiStore((s) => s.alerts.filter((a) => a.verdict !== 'safe').length);
  const { toggleSidebar, setActivePage, openSettings } = useUiStore.getState();
  const statusHeadline = headlineFor(protection.mode, 'green').headline;
  const accountName = auth.signed_in ? auth.name || auth.email : 'Trial mode';

  return (
    <aside className={`sidebar glass-rail${collapsed ? ' is-collapsed' : ''}`}>
      <div className="sidebar-header">
        <LogoMark size={27} />
        {!collapsed && <span className="sidebar-wordmark">NORVA</span>}
        <button
          type="button"
          className="icon-btn sidebar-collapse"
          title={collapsed ? 'Expand' : 'Collapse'}
          aria-label={collapsed ? 'Expand sidebar' : 'Collapse sidebar'}
          onClick={toggleSidebar}
        >
          <Icon name={collapsed ? 'expand' : 'collapse'} size={17} />
        </button>
      </div>

      <div className="sidebar-actions">
        <button
          type="button"
          className="sidebar-row"
          title={collapsed ? 'New chat' : undefined}
          aria-label={collapsed ? 'New chat' : undefined}
          onClick={() => void startNewChat()}
        >
          <Icon name="plus" size={17} />
          {!collapsed && <span className="sidebar-row-label">New chat</span>}
        </button>
        <button
          type="button"
          className="sidebar-row"
          title={collapsed ? 'Quick ask' : undefined}
          aria-label={collapsed ? 'Quick ask' : undefined}
          onClick={() => void commandApi.quickAskToggle()}
        >
          <Icon name="search" size={17} />
          {!collapsed && (
            <>
              <span className="sidebar-row-label">Quick ask</span>
              <span className="sidebar-hint mono" aria-hidden="true">
                {PLATFORM_WORDS.quickAskShortcut}
              </span>
            </>
          )}
        </button>
      </div>

      <hr className="divider sidebar-divider" />
      {!collapsed && <div className="sidebar-heading">Modules</div>}
      <nav className="sidebar-nav" aria-label="Modules">
        {NAV_ITEMS.map((item) => {
          const current = item.id === activePage;
          const showCount = item.id === 'threats' && threatCount > 0;
          return (
            <button
              key={item.id}
              type="button"
              className={`sidebar-row nav-item${current ? ' is-current' : ''}`}
              aria-current={current ? 'page' : undefined}
              title={collapsed ? item.label : undefined}
              aria-label={collapsed ? (showCount ? `${item.label}, ${threatCount}` : item.label) : undefined}
              onClick={() => setActivePage(item.id)}
            >
              <Icon name={item.icon} size={17} />
              {!collapsed && <span className="sidebar-row-label">{item.label}</span>}
              {showCount &&
                (collapsed ? (
                  <span className="nav-dot" aria-hidden="true" />
                ) : (
                  <span className="nav-count mono">{threatCount}</span>
                ))}
            </button>
          );
        })}
      </nav>

      <div className="sidebar-spacer" />
      {!collapsed && (
        <div className="sidebar-status">
          <span className={statusDotClass(protection.mode)} aria-hidden="true" />
          <span>{statusHeadline}</span>
        </div>
      )}
      <button
        type="button"
        className="sidebar-account"
        aria-label={collapsed ? `Settings — ${accountName}` : undefined}
        title={collapsed ? 'Settings' : undefined}
        onClick={openSettings}
      >
        <span className={`avatar${auth.signed_in ? ' is-signed-in' : ''}`} aria-hidden="true">
          {avatarLetter(auth.name, auth.email)}
        </span>
        {!collapsed && (
          <>
            <span className="sidebar-account-text">
              <span className="sidebar-account-name">{accountName}</span>
              <span className="sidebar-account-line">{auth.signed_in ? 'Settings' : 'Sign in for full protection'}</span>
            </span>
            <Icon name="settings" size={16} />
          </>
        )}
      </button>
    </aside>
  );
}
