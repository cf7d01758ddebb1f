// The browser build as it is served: from the linked heli-rescue.js, .wasm and .data and
// web/index.html, writes OUT with
//   - the three build files under names that carry their content's hash (heli-rescue.<hash>.wasm…),
//     so a server can let them be cached for good, and index.html told those names and the bytes
//     each takes over the wire (its progress bar counts the code and the data together);
//   - the web app manifest, the icons (web/icons.mjs) and the service worker (web/sw.js), which
//     keeps this build's files for a visit without a network;
//   - a .br and a .gz beside every file that compresses, for a server that sends them as they are
//     (scripts/serve-web.sh).
// Prints each file's bytes raw and compressed, and what a first visit downloads.
// Usage: node web/package.mjs BUILD_WEB_DIR OUT_DIR
import { readFileSync, writeFileSync, mkdirSync, rmSync, readdirSync, statSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { drawIcon } from './icons.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [treeArg, outArg] = process.argv.slice(2);
if (!treeArg || !outArg) {
  console.error('usage: node web/package.mjs BUILD_WEB_DIR OUT_DIR');
  process.exit(2);
}
const tree = resolve(treeArg);
const out = resolve(outArg);
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

const hash = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);
const brotli = (bytes) => brotliCompressSync(bytes, {
  params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 24, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
});

const files = {};   // plain name → served name
const wire = {};    // bytes a browser takes for it (brotli)
const build = {};
for (const name of ['heli-rescue.js', 'heli-rescue.wasm', 'heli-rescue.data']) {
  const bytes = readFileSync(join(tree, name));
  const dot = name.indexOf('.');
  const served = `${name.slice(0, dot)}.${hash(bytes)}${name.slice(dot)}`;
  files[name] = served;
  build[served] = bytes;
}
const wasm = build[files['heli-rescue.wasm']];
wire.wasm = brotli(wasm).length;
wire.wasmBytes = wasm.length;
wire.data = brotli(build[files['heli-rescue.data']]).length;

// Icons, at the sizes the manifest, the home screens and the tab ask for.
const icons = {
  'icon-192.png': drawIcon(192),
  'icon-512.png': drawIcon(512),
  'icon-maskable-512.png': drawIcon(512, { maskable: true }),
  'apple-touch-icon.png': drawIcon(180, { square: true }),
  'favicon-32.png': drawIcon(32),
};
const manifest = {
  name: 'Heli Rescue',
  short_name: 'Heli Rescue',
  description: 'Fly the stretcher out: a rescue helicopter game for a touch screen.',
  start_url: './',
  scope: './',
  display: 'standalone',
  orientation: 'portrait',
  theme_color: '#0b2a4a',
  background_color: '#000000',
  icons: [
    { src: 'icon-192.png', sizes: '192x192', type: 'image/png' },
    { src: 'icon-512.png', sizes: '512x512', type: 'image/png' },
    { src: 'icon-maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
  ],
};

// The service worker: this build's name and files (a new build is a new cache; the old goes).
const version = hash(Buffer.concat(Object.values(build).map((b) => Buffer.from(hash(b)))));
const precache = ['./', 'index.html', 'manifest.webmanifest', ...Object.keys(icons), ...Object.values(files)];
const worker = readFileSync(join(here, 'sw.js'), 'utf8')
  .replace('/*HELI_CACHE*/"dev"', JSON.stringify(`heli-rescue-${version}`))
  .replace('/*HELI_FILES*/[]', JSON.stringify(precache));

const page = readFileSync(join(here, 'index.html'), 'utf8')
  .replace('/*HELI_BUILD*/null', JSON.stringify({ files, wire, worker: 'sw.js', version }));
if (!page.includes(version)) throw new Error('web/index.html has no /*HELI_BUILD*/ placeholder');

const outputs = { ...build, ...icons, 'index.html': Buffer.from(page), 'sw.js': Buffer.from(worker),
  'manifest.webmanifest': Buffer.from(JSON.stringify(manifest, null, 2) + '\n') };
for (const [name, bytes] of Object.entries(outputs)) {
  writeFileSync(join(out, name), bytes);
  if (name.endsWith('.png')) continue;  // already compressed
  writeFileSync(join(out, name + '.br'), brotli(bytes));
  writeFileSync(join(out, name + '.gz'), gzipSync(bytes, { level: 9 }));
}

// What a first visit takes over the wire: the best encoding of each file (the favicon and the
// icons come later, as the browser wants them).
const firstVisit = ['index.html', 'manifest.webmanifest', 'sw.js', 'favicon-32.png', ...Object.values(files)];
let raw = 0, sent = 0;
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`.padStart(11);
for (const name of readdirSync(out).filter((n) => !n.endsWith('.br') && !n.endsWith('.gz')).sort()) {
  const size = statSync(join(out, name)).size;
  let br = size, gz = size;
  try { br = statSync(join(out, name + '.br')).size; gz = statSync(join(out, name + '.gz')).size; } catch { /* a PNG */ }
  const best = Math.min(size, br);
  if (firstVisit.includes(name)) { raw += size; sent += best; }
  console.error(`web-package: ${name.padEnd(34)} ${kib(size)}  br ${kib(br)}  gz ${kib(gz)}`);
}
console.error(`web-package: a first visit downloads ${(sent / 1024).toFixed(1)} KiB over the wire (${(raw / 1024).toFixed(1)} KiB unpacked)`);
