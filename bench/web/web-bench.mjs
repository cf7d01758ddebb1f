// Benchmark of the browser build against the native game on the same machine, measured together:
//   size        heli-rescue.wasm, .data and .js, raw and gzip-compressed (what a phone downloads)
//   first frame milliseconds from opening the page to the first drawn frame (median of 5 loads,
//               headless Chromium on software GL, nothing cached)
//   simulation  game seconds per wall second of the bot playing level 1 headless (fixed 1/60 s
//               frames, nothing drawn): the page (wasm) against the native heli-rescue, median of 5
//               runs each, interleaved; the ratio is printed (1.0 = as fast as native).
// Usage: node bench/web/web-bench.mjs NATIVE_HELI_RESCUE [build/web]   (after scripts/web.sh; the
// native binary a Release build of the same sources, such as build/release's)
import { Browser, serve } from '../../web/test/browser.mjs';
import { readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const native = process.argv[2] && resolve(process.argv[2]);
const root = resolve(process.argv[3] || 'build/web');
if (!native) {
  console.error('usage: node bench/web/web-bench.mjs NATIVE_HELI_RESCUE [build/web]');
  process.exit(2);
}
const repetitions = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;

let total = 0, totalGzip = 0;
for (const name of ['heli-rescue.wasm', 'heli-rescue.data', 'heli-rescue.js', 'index.html']) {
  const bytes = readFileSync(join(root, name));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzip += gz;
  console.log(`size         ${name.padEnd(18)} ${kib(bytes.length).padStart(10)}  gzip ${kib(gz).padStart(9)}`);
}
console.log(`size         ${'all'.padEnd(18)} ${kib(total).padStart(10)}  gzip ${kib(totalGzip).padStart(9)}`);

// Game seconds per wall second of one native run; its game time is read from the --dump it writes.
function nativeRun(dataDir) {
  const dump = join(dataDir, 'dump.json');
  const start = process.hrtime.bigint();
  const run = spawnSync(native, ['--headless', '--level', '1', '--autoplay', 'lose', '--data-dir', dataDir,
    '--log-level', 'warning', '--dump', dump], { cwd: resolve(root, '..', '..'), encoding: 'utf8' });
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  if (run.error) throw run.error;
  const game = JSON.parse(readFileSync(dump, 'utf8')).time;
  return { game, wall };
}

const server = await serve(root);
const browser = await Browser.launch();
try {
  await browser.emulatePhone({ width: 360, height: 640, scale: 2 });
  const firstFrames = [];
  for (let i = 0; i < repetitions; ++i) {
    await browser.open(server.url + '?level=1');
    await browser.waitForLine(/web: first frame drawn/, 120000, /^\[error\]/);
    firstFrames.push(await browser.evaluate('Module.heliFirstFrameMs'));
  }
  console.log(`first frame  median ${median(firstFrames).toFixed(0)} ms  (${firstFrames.map((x) => x.toFixed(0)).join(', ')})`);

  const page = [], host = [];
  let gameSeconds = 0, nativeGame = 0;
  const dataDir = mkdtempSync(join(tmpdir(), 'heli-web-bench-'));
  try {
    for (let i = 0; i < repetitions; ++i) {
      await browser.open(server.url + '?level=1&autoplay=lose&headless=1&log-level=warning');
      await browser.waitFor('Module.heliRun !== undefined', 300000);
      const run = await browser.evaluate('Module.heliRun');
      gameSeconds = run.gameSeconds;
      page.push(run.gameSeconds / run.wallSeconds);
      const n = nativeRun(dataDir);
      host.push(n.game / n.wall);
      nativeGame = n.game;
    }
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
  const p = median(page), h = median(host);
  console.log(`simulation   level 1, bot to a loss, headless: ${gameSeconds.toFixed(2)} game s in the page, ${nativeGame.toFixed(2)} natively`);
  console.log(`simulation   page   ${p.toFixed(1)} game s per wall s  (${page.map((x) => x.toFixed(1)).join(', ')})`);
  console.log(`simulation   native ${h.toFixed(1)} game s per wall s  (${host.map((x) => x.toFixed(1)).join(', ')})`);
  console.log(`simulation   ratio page / native = ${(p / h).toFixed(2)}`);
} finally {
  await browser.close();
  await server.close();
}
