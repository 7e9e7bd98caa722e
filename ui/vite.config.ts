import { readFileSync } from 'node:fs';
import { createLogger } from 'vite';
import { defineConfig } from 'vitest/config';
import { overlayPage } from './build/overlay-page.ts';
import { isShippedFontNotice, shippedFonts } from './build/shipped-fonts.ts';

// The style sheet names the fonts by their served paths, which the fonts
// plugin emits; Vite cannot see that and would warn about each of them.
const logger = createLogger();
const warnOnce = logger.warnOnce.bind(logger);
logger.warnOnce = (msg, options) => {
  if (!isShippedFontNotice(msg)) warnOnce(msg, options);
};

// The service addresses are build settings shared with the back end's CMake cache
// variables of the same names; scripts pass them to both builds.
const serviceBaseUrl = process.env.SENTREL_DEFAULT_BASE_URL || 'https://api.norva.example';
const serviceDomain = process.env.SENTREL_SERVICE_DOMAIN || 'norva.example';

// What the user reads on the target desktop (shortcut names, the machine's name), from
// the table the back end's build reads too (src/platform/words/README.md).
const targetPlatform = process.env.SENTREL_TARGET_PLATFORM || 'linux';
const platformWords = JSON.parse(
  readFileSync(new URL(`../src/platform/words/${targetPlatform}.json`, import.meta.url), 'utf8'),
);

export default defineConfig({
  base: '/',
  define: {
    __SENTREL_BASE_URL__: JSON.stringify(serviceBaseUrl),
    __SENTREL_SERVICE_DOMAIN__: JSON.stringify(serviceDomain),
    __SENTREL_PLATFORM_WORDS__: JSON.stringify(platformWords),
  },
  customLogger: logger,
  plugins: [shippedFonts(), overlayPage()],
  oxc: { jsx: { runtime: 'automatic' } },
  server: { port: 1420, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // The policy admits no inline script in index.html, so no preload polyfill.
    modulePreload: { polyfill: false },
    // One style sheet for the whole page.
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    reportCompressedSize: true,
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}', 'overlay/**/*.test.ts'],
    setupFiles: ['src/test/setup.ts'],
    restoreMocks: true,
  },
});
