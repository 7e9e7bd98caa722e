import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Plugin } from 'vite';

const require = createRequire(import.meta.url);

// The two variable fonts are served from our own origin (font-src 'self'),
// under fixed names the style sheet refers to. They come from the npm
// packages rather than being committed, so an upgrade is a lockfile change.
const FONTS: Record<string, string> = {
  'fonts/Geist-Variable.woff2': '@fontsource-variable/geist/files/geist-latin-wght-normal.woff2',
  'fonts/GeistMono-Variable.woff2': '@fontsource-variable/geist-mono/files/geist-mono-latin-wght-normal.woff2',
};

/** Vite's notice that a font's served path cannot be resolved at build time. */
export function isShippedFontNotice(message: string): boolean {
  return Object.keys(FONTS).some((path) => message.includes(`/${path}`)) && message.includes("didn't resolve at build time");
}

function fontBytes(packagePath: string): Buffer {
  return readFileSync(require.resolve(packagePath));
}

export function shippedFonts(): Plugin {
  return {
    name: 'norva-shipped-fonts',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const path = (req.url ?? '').split('?')[0].replace(/^\//, '');
        const source = FONTS[path];
        if (!source) return next();
        res.setHeader('Content-Type', 'font/woff2');
        res.end(fontBytes(source));
      });
    },
    generateBundle() {
      for (const [fileName, source] of Object.entries(FONTS)) {
        this.emitFile({ type: 'asset', fileName, source: fontBytes(source) });
      }
    },
  };
}
