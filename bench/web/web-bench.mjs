// Benchmark of the browser build against the native game on the same machine, measured together:
//   size        heli-rescue.<hash>.wasm, .data and .js and the page, raw and as their .br twins
//               (what a phone downloads from scripts/serve-web.sh)
//   first frame milliseconds from opening the page to the first drawn frame (median of 5 loads,
//               headless Chromium on software GL, nothing cached)
//   simulation  game seconds per wall second of the bot playing level 1 headless (fixed 1/60 s
//               frames, nothing drawn), to a loss (8 game s) and to a win (20 game s: more of the
//               climb, less of the level's start and end): the page (wasm) against the native
//               heli-rescue, median of 5 runs each, interleaved, after one untimed run of each (the
//               page's first run compiles the .wasm, the native one reads its files from disk);
//               the ratio is printed (1.0 = as fast as native) by wall time, starts included, and
//               by the page's busy time (its frames' compute, without its start or the gaps
//               between) against the native run less its start (the time of a run of the same
//               start and one frame). The machine's load average is printed beside them.
// HELI_BENCH_REPETITIONS sets the runs of each (default 5); HELI_NATIVE_CWD where the native run
// starts (its content/; default the repository root).
// Usage: node bench/web/web-bench.mjs NATIVE_HELI_RESCUE [build/web]   (after scripts/web.sh; the
// native binary a Release build of the same sources, such as build/release's)
import { Browser, serve } from '../../web/test/browser.mjs';
import { readFileSync, readdirSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir, loadavg, availableParallelism } from 'node:os';
import { join, resolve } from 'node:path';

const native = process.argv[2] && resolve(process.argv[2]);
const root = resolve(process.argv[3] || 'build/web');
if (!native) {
  console.error('usage: node bench/web/web-bench.mjs NATIVE_HELI_RESCUE [build/web]');
  process.exit(2);
}
const repetitions = Number(process.env.HELI_BENCH_REPETITIONS) || 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;

let total = 0, totalBr = 0;
const served = readdirSync(root).filter((n) => /^heli-rescue\.[0-9a-f]+\.(wasm|data|js)$/.test(n)).sort();
for (const name of [...served, 'index.html']) {
  const bytes = readFileSync(join(root, name)).length;
  const br = existsSync(join(root, name + '.br')) ? readFileSync(join(root, name + '.br')).length : bytes;
  total += bytes;
  totalBr += br;
  console.log(`size         ${name.padEnd(30)} ${kib(bytes).padStart(10)}  br ${kib(br).padStart(9)}`);
}
console.log(`size         ${'all'.padEnd(30)} ${kib(total).padStart(10)}  br ${kib(totalBr).padStart(9)}`);

// Game seconds per wall second of one native run; its game time is read from the --dump it writes.
// `startOnly`: the same start and one frame, whose time is taken off the whole run's for the
// steady rate (the page's busy time leaves its start out the same way).
function nativeRun(dataDir, mode, startOnly = false) {
  const dump = join(dataDir, 'dump.json');
  const start = process.hrtime.bigint();
  const run = spawnSync(native, ['--headless', '--level', '1', ...(startOnly ? ['--frames', '1'] : ['--autoplay', mode]),
    '--data-dir', dataDir, '--log-level', 'warning', '--dump', dump], { cwd: process.env.HELI_NATIVE_CWD || resolve(root, '..', '..'), encoding: 'utf8' });
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  if (run.error) throw run.error;
  if (!existsSync(dump)) throw new Error(`the native run wrote no dump (exit ${run.status}): ${(run.stderr || '').slice(-1500)}`);
  const game = JSON.parse(readFileSync(dump, 'utf8')).time;
  return { game, wall };
}

// The bot playing level 1 to `mode` (lose or win), in the page and natively, interleaved.
async function simulation(mode, dataDir) {
  const page = [], busy = [], host = [], steady = [];
  let gameSeconds = 0, nativeGame = 0;
  for (let i = -1; i < repetitions; ++i) {  // run -1: untimed, warms both up
    await browser.open(server.url + `?level=1&autoplay=${mode}&headless=1&log-level=warning`);
    await browser.waitFor('Module.heliRun !== undefined', 300000);
    const run = await browser.evaluate('Module.heliRun');
    const n = nativeRun(dataDir, mode);
    const started = nativeRun(dataDir, mode, true);
    if (i < 0) continue;
    gameSeconds = run.gameSeconds;
    page.push(run.gameSeconds / run.wallSeconds);
    if (run.busySeconds) busy.push(run.gameSeconds / run.busySeconds);
    host.push(n.game / n.wall);
    steady.push(n.game / Math.max(1e-6, n.wall - started.wall));
    nativeGame = n.game;
  }
  const p = median(page), h = median(host);
  const to = mode === 'lose' ? 'a loss' : 'a win';
  console.log(`simulation   level 1, bot to ${to}, headless: ${gameSeconds.toFixed(2)} game s in the page, ${nativeGame.toFixed(2)} natively`);
  console.log(`simulation   page   ${p.toFixed(1)} game s per wall s  (${page.map((x) => x.toFixed(1)).join(', ')})`);
  console.log(`simulation   native ${h.toFixed(1)} game s per wall s  (${host.map((x) => x.toFixed(1)).join(', ')})`);
  console.log(`simulation   ratio page / native = ${(p / h).toFixed(2)}  (wall time, the start of each included)`);
  if (busy.length) {
    const b = median(busy), st = median(steady);
    console.log(`simulation   page   ${b.toFixed(1)} game s per busy s  (${busy.map((x) => x.toFixed(1)).join(', ')})`);
    console.log(`simulation   native ${st.toFixed(1)} game s per s without its start  (${steady.map((x) => x.toFixed(1)).join(', ')})`);
    console.log(`simulation   ratio page / native = ${(b / st).toFixed(2)}  (the page's busy time against native without the start)`);
  }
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

  const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
  console.log(`simulation   load average ${load()} (1, 5, 15 min) on ${availableParallelism()} cores`);
  const dataDir = mkdtempSync(join(tmpdir(), 'heli-web-bench-'));
  try {
    for (const mode of ['lose', 'win']) await simulation(mode, dataDir);
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
  console.log(`simulation   load average ${load()} after`);
} finally {
  await browser.close();
  await server.close();
}
