// npm run e2e: checks that the pages are built, then runs Playwright against
// Debian's Chromium. Playwright never downloads a browser here.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';

if (!existsSync(new URL('../dist/index.html', import.meta.url))) {
  console.error('ui/dist is missing: run `npm run build` first.');
  process.exit(1);
}
if (!existsSync('/usr/bin/chromium')) {
  console.error('/usr/bin/chromium is missing: install Debian\'s chromium package.');
  process.exit(1);
}
const result = spawnSync('npx', ['playwright', 'test', ...process.argv.slice(2)], {
  stdio: 'inherit',
  env: { ...process.env, PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD: '1' },
});
process.exit(result.status ?? 1);
