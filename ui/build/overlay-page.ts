import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { transformWithOxc, type Plugin } from 'vite';

// The stop overlay must not depend on the bundle: it is shown by the back end
// at the worst possible moment and has to work on its own. Its page is built
// here from a template, a style sheet and one script, all inlined, so the
// shell can hash that single inline script into the security policy.
const OVERLAY_DIR = fileURLToPath(new URL('../overlay/', import.meta.url).href);

export async function buildOverlayHtml(): Promise<string> {
  const template = readFileSync(resolve(OVERLAY_DIR, 'overlay.html'), 'utf8');
  const css = readFileSync(resolve(OVERLAY_DIR, 'overlay.css'), 'utf8');
  const scriptPath = resolve(OVERLAY_DIR, 'overlay-script.ts');
  const source = readFileSync(scriptPath, 'utf8');
  const { code } = await transformWithOxc(source, scriptPath, { lang: 'ts', target: 'es2020' });
  if (code.includes('</script')) throw new Error('overlay script must not contain a closing script tag');
  if (/^\s*(import|export)\s/m.test(code)) throw new Error('overlay script must be a classic script');
  return template
    .replace('<!--overlay-style-->', () => `<style>\n${css.trim()}\n</style>`)
    .replace('<!--overlay-script-->', () => `<script>\n${code.trim()}\n</script>`);
}

export function overlayPage(): Plugin {
  return {
    name: 'norva-overlay-page',
    configureServer(server) {
      server.middlewares.use(async (req, res, next) => {
        if ((req.url ?? '').split('?')[0] !== '/overlay.html') return next();
        res.setHeader('Content-Type', 'text/html; charset=utf-8');
        res.end(await buildOverlayHtml());
      });
    },
    async generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'overlay.html', source: await buildOverlayHtml() });
    },
  };
}
