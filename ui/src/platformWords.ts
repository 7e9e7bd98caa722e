// What the user reads on the desktop the pages are built for: the shortcuts as that
// desktop writes them, the word for the user's machine, and whether screen access needs
// a restart. The table is src/platform/words/<platform>.json, shared with the back end.
export interface PlatformWords {
  checkShortcut: string;
  quickAskShortcut: string;
  /** The user's machine, as in "this …" and "your …". */
  thisComputer: string;
  screenAccessNeedsRestart: boolean;
}

export function platformWords(table: typeof __SENTREL_PLATFORM_WORDS__): PlatformWords {
  return {
    checkShortcut: table.check_shortcut,
    quickAskShortcut: table.quick_ask_shortcut,
    thisComputer: table.this_computer,
    screenAccessNeedsRestart: table.screen_access_needs_restart,
  };
}

export const PLATFORM_WORDS: PlatformWords = platformWords(__SENTREL_PLATFORM_WORDS__);
