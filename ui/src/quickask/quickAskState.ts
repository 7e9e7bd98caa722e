import type { ChatTool } from '../types';

export interface QuickAskState {
  answer: string;
  tools: ChatTool[];
  asking: boolean;
  streamId: string | null;
}

export type QuickAskAction =
  | { type: 'ask'; streamId: string }
  | { type: 'delta'; streamId: unknown; delta: string }
  | { type: 'done'; streamId: unknown }
  | { type: 'tool'; streamId: unknown; tool: ChatTool }
  | { type: 'refused'; streamId: string; error: string };

export const initialQuickAsk: QuickAskState = { answer: '', tools: [], asking: false, streamId: null };

/**
 * The panel's answer state. Every window receives every chat stream, so
 * events count only when they carry the panel's latest stream id.
 */
export function quickAskReducer(state: QuickAskState, action: QuickAskAction): QuickAskState {
  if (action.type === 'ask') return { answer: '', tools: [], asking: true, streamId: action.streamId };
  if (state.streamId === null || action.streamId !== state.streamId) return state;
  switch (action.type) {
    case 'delta':
      return { ...state, answer: state.answer + action.delta };
    case 'done':
      return { ...state, asking: false };
    case 'refused':
      // Shown as the back end shows a failed answer ("\n[error] " and the text), and ends the question.
      return { ...state, answer: `${state.answer}\n[error] ${action.error}`, asking: false };
    case 'tool': {
      const at = state.tools.findIndex((t) => t.tool === action.tool.tool);
      const tools = at >= 0 ? state.tools.map((t, i) => (i === at ? action.tool : t)) : [...state.tools, action.tool];
      return { ...state, tools };
    }
  }
}
