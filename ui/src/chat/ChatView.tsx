import { useEffect, useState } from 'react';
import { useAuthController } from '../auth/AuthController';
import { Icon } from '../components/Icon';
import type { GlyphName } from '../components/glyphs';
import { dayPart, firstName } from '../home/homeText';
import { useUiStore } from '../state/uiStore';
import { deleteSession, isStreaming, newChat, openSession, sendChat, showChatPage } from './chatActions';
import { Composer } from './Composer';
import { HistoryRail } from './HistoryRail';
import { MessageList } from './MessageList';

const SUGGESTIONS: ReadonlyArray<{ glyph: GlyphName; label: string; text: string }> = [
  { glyph: 'camera', label: 'Scan my screen now', text: 'Scan my screen and tell me if anything looks dangerous.' },
  { glyph: 'network', label: 'Check my network', text: 'Scan my network and tell me if anything looks risky.' },
  {
    glyph: 'supply',
    label: 'Am I exposed to compromised packages?',
    text: "Run a supply-chain scan and tell me if I'm exposed to any known-bad packages.",
  },
  { glyph: 'shield', label: 'Explain my last alert', text: 'Explain my most recent threat in plain language and what I should do.' },
];

export function chatHeading(hour: number, name: string): string {
  const first = firstName(name);
  return `${dayPart(hour)}${first ? `, ${first}` : ''} — what should we check?`;
}

export function ChatView() {
  const messages = useUiStore((s) => s.chat);
  const sessions = useUiStore((s) => s.chatSessions);
  const openId = useUiStore((s) => s.chatSessionId);
  const auth = useAuthController();
  const [text, setText] = useState('');
  const [attach, setAttach] = useState(false);
  const [railShown, setRailShown] = useState(true);
  const streaming = isStreaming(messages);

  useEffect(() => {
    let live = true;
    void showChatPage(() => live);
    return () => {
      live = false;
    };
  }, []);

  const send = (given?: string) =>
    sendChat(given ?? text, {
      attachScreen: attach,
      clearComposer: () => setText(''),
      turnAttachOff: () => setAttach(false),
      signOut: auth.signOut,
    });

  const composer = (
    <Composer
      text={text}
      onText={setText}
      attach={attach}
      onToggleAttach={() => setAttach((on) => !on)}
      streaming={streaming}
      onSend={() => void send()}
      autoFocus={messages.length === 0}
    />
  );

  return (
    <div className="chat-page">
      <h1 className="visually-hidden">Chat</h1>
      <HistoryRail
        shown={railShown}
        sessions={sessions}
        openId={openId}
        onNew={() => void newChat()}
        onOpen={(id) => void openSession(id)}
        onDelete={(id) => void deleteSession(id)}
      />
      <section className="chat-main">
        <div className="chat-toolbar">
          <button
            type="button"
            className="icon-btn"
            title={railShown ? 'Hide history' : 'Show history'}
            aria-label={railShown ? 'Hide chat history' : 'Show chat history'}
            aria-expanded={railShown}
            onClick={() => setRailShown((shown) => !shown)}
          >
            <Icon name={railShown ? 'collapse' : 'expand'} size={17} />
          </button>
          {!auth.isAuthenticated && (
            <button type="button" className="chip chip-accent chat-signin" onClick={() => void auth.signIn()}>
              <Icon name="lock" size={12} />
              Sign in to unlock the agent
            </button>
          )}
        </div>
        {messages.length === 0 ? (
          <div className="chat-empty">
            <h2 className="chat-empty-heading">{chatHeading(new Date().getHours(), auth.auth.name)}</h2>
            {composer}
            <div className="suggestions">
              {SUGGESTIONS.map((s) => (
                <button key={s.label} type="button" className="suggestion card-inner" onClick={() => void send(s.text)}>
                  <Icon name={s.glyph} size={17} />
                  <span>{s.label}</span>
                </button>
              ))}
            </div>
          </div>
        ) : (
          <>
            <MessageList messages={messages} />
            <div className="chat-composer-dock">{composer}</div>
          </>
        )}
      </section>
    </div>
  );
}
