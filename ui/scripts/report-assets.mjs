// Prints every built file with its size and gzipped size, so a change in
// what the shell embeds shows up in the build log.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';

const dist = new URL('../dist/', import.meta.url).pathname;

function walk(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? walk(path) : [path];
  });
}

// kB of 1000 bytes and gzip level 9, as Vite reports them.
const kb = (bytes) => `${(bytes / 1000).toFixed(2)} kB`.padStart(11);
const files = walk(dist).sort();
let total = 0;
console.log('\nAssets in dist/ (size, gzip):');
for (const path of files) {
  const bytes = readFileSync(path);
  total += bytes.length;
  console.log(`  ${('/' + relative(dist, path)).padEnd(44)}${kb(bytes.length)}${kb(gzipSync(bytes, { level: 9 }).length)}`);
}
console.log(`  ${files.length} files, ${kb(total).trim()} in all`);
