import { useLayoutEffect, useRef } from 'react';
import { Icon } from '../components/Icon';
import type { ChatTool, UiChatMessage } from '../types';
import { splitFindings } from './findingMarkers';

function ToolRow({ tool }: { tool: ChatTool }) {
  const state = tool.status === 'error' ? 'error' : tool.status === 'done' ? 'done' : 'running';
  const glyph = state === 'error' ? 'alert' : state === 'done' ? 'check' : 'spark';
  return (
    <div className={`tool-row tool-${state}`}>
      <Icon name={glyph} size={14} className={state === 'running' ? 'spin' : undefined} />
      <span>{tool.summary || tool.tool}</span>
    </div>
  );
}

/** Answer text with finding markers drawn as chips; everything else stays plain text. */
function AnswerText({ text }: { text: string }) {
  return (
    <>
      {splitFindings(text).map((part, i) =>
        part.kind === 'text' ? (
          <span key={i}>{part.text}</span>
        ) : (
          <span key={i} className="chip chip-accent finding-chip">
            finding {part.digits}
          </span>
        ),
      )}
    </>
  );
}

function Message({ message }: { message: UiChatMessage }) {
  if (message.role === 'user') {
    return (
      <div className="msg msg-user">
        <div className="msg-bubble">{message.content}</div>
      </div>
    );
  }
  return (
    <div className="msg msg-assistant">
      <span className="msg-avatar" aria-hidden="true">
        <Icon name="shield" size={15} />
      </span>
      <div className="msg-body">
        {message.tools && message.tools.length > 0 && (
          <div className="tool-rows">
            {message.tools.map((t) => (
              <ToolRow key={t.tool} tool={t} />
            ))}
          </div>
        )}
        <div className="msg-text">
          <AnswerText text={message.content} />
          {message.streaming && <span className="caret" aria-hidden="true" />}
        </div>
      </div>
    </div>
  );
}

export function MessageList({ messages }: { messages: UiChatMessage[] }) {
  const list = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = list.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [messages]);

  return (
    <div className="chat-messages" ref={list} role="log" aria-label="Conversation" tabIndex={0}>
      <div className="chat-messages-inner">
        {messages.map((m, i) => (
          <Message key={`${i}-${m.ts}-${m.role}`} message={m} />
        ))}
      </div>
    </div>
  );
}
