export type MessagePart = { kind: 'text'; text: string } | { kind: 'finding'; digits: string };

const MARKER = /\[finding-(\d+)\]/g;

/** Splits answer text around "[finding-12]" markers, which are drawn as chips. */
export function splitFindings(text: string): MessagePart[] {
  const parts: MessagePart[] = [];
  let at = 0;
  for (const match of text.matchAll(MARKER)) {
    if (match.index > at) parts.push({ kind: 'text', text: text.slice(at, match.index) });
    parts.push({ kind: 'finding', digits: match[1] });
    at = match.index + match[0].length;
  }
  if (at < text.length) parts.push({ kind: 'text', text: text.slice(at) });
  return parts;
}
