// Values put in by the build (vite.config.ts `define`).
declare const __SENTREL_BASE_URL__: string;
declare const __SENTREL_SERVICE_DOMAIN__: string;
