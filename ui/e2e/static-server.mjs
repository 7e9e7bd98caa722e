// Serves ui/dist the way the desktop shell does: files at the origin root,
// with the application's content security policy, so the pages are tested
// under the same rules as in the app. The overlay's inline script is allowed
// by its hash, as the shell computes it at build time.
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

const dist = new URL('../dist/', import.meta.url).pathname;
const port = Number(process.env.UI_E2E_PORT ?? 4319);

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
};

function inlineScriptHashes(html) {
  return [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(
    (m) => `'sha256-${createHash('sha256').update(m[1]).digest('base64')}'`,
  );
}

const overlayPath = join(dist, 'overlay.html');
const scriptHashes = existsSync(overlayPath) ? inlineScriptHashes(readFileSync(overlayPath, 'utf8')) : [];
// connect-src names the service's site and OpenRouter's, the origins the
// shell compiles in (SENTREL_SITE_URL, SENTREL_OPENROUTER_ORIGIN).
const csp = [
  "default-src 'self'",
  "connect-src 'self' https://norva.example https://openrouter.ai",
  "img-src 'self' data:",
  "style-src 'self' 'unsafe-inline'",
  "font-src 'self'",
  `script-src 'self' ${scriptHashes.join(' ')}`.trim(),
].join('; ');

createServer((req, res) => {
  const urlPath = decodeURIComponent(new URL(req.url ?? '/', 'http://localhost').pathname);
  const relative = normalize(urlPath === '/' ? '/index.html' : urlPath).replace(/^(\.\.[/\\])+/, '');
  const file = join(dist, relative);
  if (!file.startsWith(dist) || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    return;
  }
  res.writeHead(200, {
    'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
    'Content-Security-Policy': csp,
    'Cache-Control': 'no-store',
  });
  res.end(readFileSync(file));
}).listen(port, '127.0.0.1', () => {
  console.log(`serving ${dist} on http://127.0.0.1:${port}`);
});
