// Values put in by the build (vite.config.ts `define`).
declare const __SENTREL_BASE_URL__: string;
declare const __SENTREL_SERVICE_DOMAIN__: string;
declare const __SENTREL_PLATFORM_WORDS__: {
  check_shortcut: string;
  quick_ask_shortcut: string;
  this_computer: string;
  screen_access_needs_restart: boolean;
};
