// Every window receives every chat event, so each view tags its requests
// with a stream id of its own and applies only the events of its latest one.

export interface StreamTracker {
  /** Makes the next id ("{prefix}{n}-{ms}") and remembers it as the latest. */
  next(now?: number): string;
  /** Whether an event's stream id belongs to the latest request. */
  isLatest(streamId: unknown): boolean;
  latest(): string | null;
  /** Drops the latest id, so the rest of its answer is ignored. */
  forget(): void;
}

export function createStreamTracker(prefix: string): StreamTracker {
  let counter = 0;
  let latest: string | null = null;
  return {
    next(now = Date.now()) {
      counter += 1;
      latest = `${prefix}${counter}-${now}`;
      return latest;
    },
    isLatest: (streamId) => latest !== null && streamId === latest,
    latest: () => latest,
    forget: () => {
      latest = null;
    },
  };
}

/** The main window's chat stream, kept for the page's life. */
export const mainChatStream = createStreamTracker('s');
