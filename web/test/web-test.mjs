// The browser build in a real headless Chromium: build/web served on 127.0.0.1, a portrait phone
// emulated (360×640 CSS pixels at device pixel ratio 2, touch). Each case prints "ok"/"FAIL" and
// the run ends with "N passed, N failed". Usage: node web/test/web-test.mjs [build/web]
//
//   boots        the page fills the phone's screen at its pixels and draws level 1 (a screenshot
//                with sky, ground and the level's text, not one flat colour)
//   touch        a tap on the canvas is a touch the game sees (its start menu starts the level)
//   sound        that first touch starts the page's audio (Web Audio running, playing the mix), no error
//   away         the page hidden, blurred, and hidden and shown with no animation frame between:
//                the game's clock stands still while it is away and goes on from there, without
//                the span, when it is back
//   autoplay win / lose   the bot plays level 1 drawn in the page to an end (its screenshot
//                checked), and headless in the page to the native build's end, read from the console
//   reload       the reached level and the preferences are in IndexedDB after a reload (of the
//                drawn win's page)
//   context      the WebGL context lost and restored: the next frame is drawn, the scene whole
//   pacing       animation frames at 60, 90, 120 and 144 Hz (a timer-driven requestAnimationFrame):
//                the game steps its 60 frames a second on each, a deep link as the first scene
//   start-up errors   a bad address option, a missing .wasm, a browser without WebGL 2: each
//                still shown 2 s later (a bad option as one line over the game, which starts)
//   slow network the first visit at 1.6 Mbit/s with 150 ms round trips: the bytes over the wire
//                and the time to the first frame
//   offline      a second visit with the server gone starts the game from the service worker
import { Browser, serve } from './browser.mjs';
import { resolve } from 'node:path';
import { writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const root = resolve(process.argv[2] || 'build/web');
const kBoot = 90000;   // wasm compile and the first frame on a busy two-core machine
const kLevel = 240000; // one bot level at the frame rate software GL manages
const errors = /^\[error\]|page exception/;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const results = [];
// HELI_WEB_ONLY=regex runs only the cases whose names match (while working on one).
const only = process.env.HELI_WEB_ONLY ? new RegExp(process.env.HELI_WEB_ONLY) : null;
async function test(name, body) {
  if (only && !only.test(name)) return;
  const started = Date.now();
  try {
    await body();
    results.push(true);
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push(false);
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

// Share of pixels of each kind in an RGBA screenshot, and how many distinct colours it has. The
// ground is what the lower half shows that is neither sky nor black (a field, a roof, a deck).
function describe(shot) {
  let sky = 0, ground = 0, light = 0;
  const colours = new Set();
  const n = shot.width * shot.height;
  for (let i = 0; i < n; ++i) {
    const r = shot.rgba[4 * i], g = shot.rgba[4 * i + 1], b = shot.rgba[4 * i + 2];
    const isSky = b > r + 40 && b > g;
    if (isSky) ++sky;
    if (i >= n / 2 && !isSky && r + g + b > 60) ++ground;
    if (r > 235 && g > 235 && b > 235) ++light;
    if (i % 7 === 0) colours.add((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
  }
  return { sky: sky / n, ground: ground / n, light: light / n, colours: colours.size };
}

// Share of near-white pixels in rows [top, bottom) of a screenshot.
function lightShare(shot, top, bottom) {
  let light = 0;
  for (let y = top; y < bottom; ++y)
    for (let x = 0; x < shot.width; ++x) {
      const i = 4 * (y * shot.width + x);
      if (shot.rgba[i] > 235 && shot.rgba[i + 1] > 235 && shot.rgba[i + 2] > 235) ++light;
    }
  return light / (shot.width * (bottom - top));
}

function check(condition, what) {
  if (!condition) throw new Error(what);
}

// "won|lost <scene> at <t> s" from the bot's closing line.
function outcomeOf(lines) {
  for (const l of lines) {
    const m = /autoplay: .*?\b(won|lost) (\S+) at ([\d.]+) s/.exec(l);
    if (m) return { kind: m[1], scene: m[2], at: Number(m[3]), text: `${m[1]} ${m[2]} at ${m[3]} s` };
  }
  return null;
}

// The native run's end for `goal`. Started when the script starts, beside the browser's cases: the
// promise resolves to the end or rejects with what went wrong.
function nativeOutcome(goal) {
  const exe = process.env.HELI_NATIVE;
  if (!exe) return Promise.reject(new Error('HELI_NATIVE names no native heli-rescue to compare with'));
  const dataDir = mkdtempSync(join(tmpdir(), 'heli-web-native-'));
  return new Promise((resolveEnd, reject) => {
    const child = spawn(exe, ['--headless', '--level', '1', '--autoplay', goal, '--data-dir', dataDir],
      { cwd: process.env.HELI_NATIVE_CWD || resolve(root, '..', '..'), stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (d) => { stderr += d; });
    const timer = setTimeout(() => child.kill('SIGKILL'), 300000);
    child.on('error', (e) => { clearTimeout(timer); rmSync(dataDir, { recursive: true, force: true }); reject(e); });
    child.on('close', (status) => {
      clearTimeout(timer);
      rmSync(dataDir, { recursive: true, force: true });
      const end = outcomeOf(stderr.split('\n'));
      if (end) resolveEnd(end);
      else reject(new Error(`the native run ended without an outcome (exit ${status}): ${stderr.slice(-1500)}`));
    });
  });
}

const server = await serve(root);
// Both native references run while the page cases below go on; each is awaited where it is compared.
const references = {};
for (const goal of ['win', 'lose']) {
  if (only && !only.test(`autoplay ${goal}`)) continue;
  references[goal] = nativeOutcome(goal);
  references[goal].catch(() => {});  // a failure is reported by the case that awaits it
}
let browser;
try {
  browser = await Browser.launch();
  await browser.emulatePhone({ width: 360, height: 640, scale: 2 });

  await test('boots: the page fills a portrait phone screen and draws level 1', async () => {
    await browser.open(server.url + '?level=1');
    await browser.waitForLine(/web: first frame drawn/, kBoot, errors);
    const canvas = await browser.evaluate(
      '(() => { const c = document.getElementById("canvas"), r = c.getBoundingClientRect();' +
      ' return [c.width, c.height, r.width, r.height, devicePixelRatio]; })()');
    check(canvas.join() === '720,1280,360,640,2', `canvas ${canvas.join()}, expected 720,1280,360,640,2 (backing, CSS, ratio)`);
    await new Promise((r) => setTimeout(r, 1000));  // the interface's first tweens
    const shot = await browser.screenshot();
    writeFileSync(resolve(root, '..', 'web-test-boot.png'), shot.png);
    check(shot.width === 720 && shot.height === 1280, `screenshot ${shot.width}x${shot.height}`);
    const d = describe(shot);
    check(d.sky > 0.05, `sky covers ${(100 * d.sky).toFixed(1)}% of the screen`);
    check(d.ground > 0.05, `ground covers ${(100 * d.ground).toFixed(1)}% of the screen`);
    check(d.light > 0.002, `white interface text covers ${(100 * d.light).toFixed(2)}% of the screen`);
    check(d.colours > 200, `only ${d.colours} distinct colours: not a rendered scene`);
  });

  await test('touch: a tap on the canvas starts the level', async () => {
    // The start menu's "TAP TO PLAY" stands in white near the bottom; a tap starts the level and
    // the menu goes, leaving the ground there.
    const band = (shot) => lightShare(shot, 1060, 1180);
    const before = band(await browser.screenshot());
    check(before > 0.02, `no start menu text before the tap (${(100 * before).toFixed(2)}% white)`);
    for (const type of ['touchStart', 'touchEnd'])
      await browser.send('Input.dispatchTouchEvent', {
        type, touchPoints: type === 'touchEnd' ? [] : [{ x: 180, y: 520, id: 1 }],
      });
    const start = Date.now();
    for (;;) {
      await new Promise((r) => setTimeout(r, 250));
      const after = band(await browser.screenshot());
      if (after < before / 4) break;
      if (Date.now() - start > 20000)
        throw new Error(`the start menu stayed after the tap (${(100 * after).toFixed(2)}% white)\n${browser.tail()}`);
    }
  });

  await test('sound: after the first touch the audio context runs and plays the mix, without an error', async () => {
    await browser.waitFor('Module.heliAudioState === "running" && Module.heliAudioFrames > 4800', 10000);
    const played = await browser.evaluate('Module.heliAudioFrames');
    await new Promise((r) => setTimeout(r, 500));
    check(await browser.evaluate(`Module.heliAudioFrames > ${played}`), 'the audio output stopped pulling frames');
    const bad = browser.lines.filter((l) => /sound did not start|no Web Audio|^\[error\]|page exception/.test(l));
    check(bad.length === 0, `the console says:\n${bad.join('\n')}`);
  });

  await test('away: hidden or blurred, the game time stands still and goes on without a jump', async () => {
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const clock = () => browser.evaluate('[Module.heliGameTime, !!Module.heliPaused]');
    // The game time of the n-th console line matching `pattern` (from 0), once it has come.
    const nth = async (pattern, n, what) => {
      const start = Date.now();
      for (;;) {
        const hits = browser.lines.filter((l) => pattern.test(l));
        if (hits.length > n) return Number(pattern.exec(hits[n])[1]);
        if (Date.now() - start > 20000) throw new Error(`no ${what} line\n${browser.tail()}`);
        await sleep(50);
      }
    };
    const hidden = (on) => `Object.defineProperty(document, "hidden", { configurable: true, get: () => ${on} });` +
      ' document.dispatchEvent(new Event("visibilitychange"));';
    const ways = [
      ['hidden', hidden(true), hidden(false)],
      ['blurred', 'window.dispatchEvent(new Event("blur"))', 'window.dispatchEvent(new Event("focus"))'],
      // Hidden and shown again with no animation frame between (as a frozen page or a hidden tab
      // gets none): the main thread held for 1.5 s across the span.
      ['hidden between two frames', null,
        hidden(true) + ' const t = performance.now(); while (performance.now() - t < 1500) {} ' + hidden(false)],
    ];
    await browser.waitFor('Module.heliGameTime > 0.5', 20000);
    for (let i = 0; i < ways.length; ++i) {
      const [way, leave, back] = ways[i];
      if (leave) {
        await browser.evaluate(leave);
        const stopped = await nth(/paused at game time ([\d.]+) s/, i, `${way}: paused`);
        await sleep(1500);
        const [during, paused] = await clock();
        check(paused && Math.abs(during - stopped) < 1e-3, `${way}: game time ${during} s (paused ${paused}) 1.5 s after it stopped at ${stopped} s`);
      }
      await browser.evaluate(back);
      const shownAt = Date.now();
      const stopped = await nth(/paused at game time ([\d.]+) s/, i, `${way}: paused`);
      const resumed = await nth(/resumed at game time ([\d.]+) s/, i, `${way}: resumed`);
      check(resumed === stopped, `${way}: stopped at ${stopped} s, resumed at ${resumed} s`);
      await sleep(1000);
      const [after, paused] = await clock();
      const wall = (Date.now() - shownAt) / 1000;
      check(!paused && after > resumed, `${way}: the game time stayed at ${after} s after coming back`);
      check(after - resumed <= wall + 0.05, `${way}: ${(after - resumed).toFixed(3)} s of game time in ${wall.toFixed(3)} s since coming back: the span was stepped`);
    }
  });

  await test('context: the WebGL context lost and restored, the next frame is drawn', async () => {
    const lose = 'Module.heliLoseExt = Module.canvas.getContext("webgl2").getExtension("WEBGL_lose_context");' +
      ' Module.heliLoseExt.loseContext(); true';
    check(await browser.evaluate('!!Module.canvas.getContext("webgl2").getExtension("WEBGL_lose_context")'),
      'this browser has no WEBGL_lose_context');
    await browser.evaluate(lose);
    await browser.waitForLine(/web: the WebGL context was lost/, 10000);
    const [time, drawn] = await browser.evaluate('[Module.heliGameTime, Module.heliFramesDrawn]');
    await sleep(500);
    check(await browser.evaluate(`Module.heliFramesDrawn === ${drawn} && Module.heliGameTime > ${time}`),
      'while lost, frames should go on undrawn');
    await browser.evaluate('Module.heliLoseExt.restoreContext(); true');
    await browser.waitForLine(/web: the WebGL context is back/, 10000, /^\[error\]|page exception/);
    await browser.waitFor(`Module.heliFramesDrawn > ${drawn} + 3`, 10000);
    const d = describe(await browser.screenshot());
    check(d.sky > 0.05 && d.ground > 0.05 && d.colours > 200,
      `after the restore: sky ${(100 * d.sky).toFixed(1)}%, ground ${(100 * d.ground).toFixed(1)}%, ${d.colours} colours`);
  });

  await test('render scale: pinned from the address, the scene drawn at half the pixels, the interface sharp', async () => {
    await browser.open(server.url + '?level=1&render-scale=0.5');
    await browser.waitForLine(/web: first frame drawn/, kBoot, errors);
    await browser.waitFor('Module.heliFramesDrawn > 30', 20000);
    const scale = await browser.evaluate('Module.heliRenderScale');
    check(scale === 0.5, `the scene was drawn at ${scale} of the canvas's pixels`);
    const d = describe(await browser.screenshot());
    // The start menu's white text is drawn at full size over the scaled scene.
    check(d.sky > 0.05 && d.ground > 0.05 && d.light > 0.002, `sky ${(100 * d.sky).toFixed(1)}%, ground ${(100 * d.ground).toFixed(1)}%, white text ${(100 * d.light).toFixed(2)}%`);
  });

  await test('pacing: the game keeps 60 steps a second on displays of 60, 90, 120 and 144 Hz', async () => {
    // A small page, so that drawing costs little even on software GL: what is measured is which
    // animation frames step, not how fast the machine draws. The typical gap between two steps
    // (the median, which a stall of the busy machine does not move) must be a 60th of a second:
    // stepping every other frame makes it 22 ms at 90 Hz and 21 ms at 144 Hz.
    const paced = await Browser.launch();
    await paced.send('Emulation.setDeviceMetricsOverride', { width: 135, height: 240, deviceScaleFactor: 1, mobile: true });
    const figures = [];
    try {
      for (const [hz, address] of [[60, '?level=1'], [90, '?level=1'], [120, ''], [144, '?level=1']]) {
        // Animation frames on a grid of 1/hz s, from timers (headless Chromium's own come at
        // 60 Hz); each frame that stepped the game is noted.
        const { identifier } = await paced.send('Page.addScriptToEvaluateOnNewDocument', {
          source: `(() => { const period = 1000 / ${hz}, t0 = performance.now(); window.heliSteps = [];
            window.requestAnimationFrame = (cb) => { const t = performance.now();
              const next = t0 + (Math.floor((t - t0) / period) + 1) * period;
              return setTimeout(() => { const at = performance.now(), before = Module.heliFrames;
                cb(at); if (Module.heliFrames !== before) window.heliSteps.push(at); }, next - t); }; })();`,
        });
        await paced.open(server.url + address);
        await paced.waitForLine(/web: first frame drawn/, kBoot, errors);
        // Past the first scene (which sets the target) and the loading of the level.
        await paced.waitFor('Module.heliGameTime > 1.5', 30000);
        await paced.evaluate('window.heliSteps = []; true');
        await sleep(3000);
        const steps = await paced.evaluate('window.heliSteps');
        await paced.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
        const gaps = steps.slice(1).map((t, i) => t - steps[i]).sort((a, b) => a - b);
        const gap = gaps.length ? gaps[Math.floor(gaps.length / 2)] : Infinity;
        figures.push({ hz, address: address || '(first scene)', gap, fps: steps.length > 1 ? (1000 * (steps.length - 1)) / (steps.at(-1) - steps[0]) : 0 });
      }
    } finally {
      await paced.close();
    }
    console.log('     ' + figures.map((f) => `${f.hz} Hz ${f.address}: ${(1000 / f.gap).toFixed(1)} fps (${f.fps.toFixed(1)} with the machine's stalls)`).join(', '));
    for (const f of figures)
      check(f.gap > 15.5 && f.gap < 18, `${f.hz} Hz (${f.address}): steps ${f.gap.toFixed(1)} ms apart, not a 60th of a second`);
  });

  await test('start-up errors: a bad address option is one line over the game, which starts at its first scene', async () => {
    for (const [address, words] of [['?level=99', /level=99/], ['?level=abc', /level=abc/], ['?autoplay=fly', /autoplay=fly/]]) {
      await browser.open(server.url + address);
      await browser.waitForLine(/web: first frame drawn/, kBoot, /page exception/);
      await sleep(2000);
      const [notice, shown, status] = await browser.evaluate('(() => { const n = document.getElementById("notice");' +
        ' return [n.textContent, getComputedStyle(n).display !== "none", document.getElementById("status").style.display]; })()');
      check(shown && words.test(notice) && !notice.includes('\n'), `${address}: the page shows "${notice}" (shown ${shown})`);
      check(status === 'none', `${address}: the loading line still shows`);
      await browser.waitForLine(/"status":"Start"/, 30000, /page exception/);  // a level started
    }
  });

  await test('start-up errors: a missing .wasm says the game cannot start, and it stays', async () => {
    const failing = await serve(root, { refuse: (path) => path.endsWith('.wasm') });
    try {
      await browser.send('Network.enable');
      await browser.send('Network.setBypassServiceWorker', { bypass: true });
      await browser.open(failing.url + '?level=1');
      await browser.waitFor('/cannot start/.test(document.getElementById("status").textContent)', 30000);
      await sleep(2000);
      const [text, shown, cls] = await browser.evaluate('(() => { const s = document.getElementById("status");' +
        ' return [s.textContent, s.style.display !== "none", s.className]; })()');
      check(shown && cls === 'error' && /cannot start/.test(text) && !/100%/.test(text), `2 s later the page says "${text}" (shown ${shown})`);
    } finally {
      await browser.send('Network.setBypassServiceWorker', { bypass: false });
      await failing.close();
    }
  });

  await test('start-up errors: a browser without WebGL 2 is told so, and it stays', async () => {
    const plain = await Browser.launch(['--disable-webgl2', '--disable-webgl']);
    try {
      await plain.emulatePhone({ width: 360, height: 640, scale: 2 });
      await plain.open(server.url + '?level=1');
      await plain.waitFor('/WebGL/.test(document.getElementById("status").textContent)', kBoot);
      await sleep(2000);
      const [text, shown] = await plain.evaluate('(() => { const s = document.getElementById("status");' +
        ' return [s.textContent, s.style.display !== "none"]; })()');
      check(shown && /cannot start/.test(text), `2 s later the page says "${text}" (shown ${shown})`);
    } finally {
      await plain.close();
    }
  });

  await test('slow network: the first visit at 1.6 Mbit/s and 150 ms round trips', async () => {
    const slow = await Browser.launch();
    try {
      await slow.emulatePhone({ width: 360, height: 640, scale: 2 });
      await slow.send('Network.enable');
      await slow.send('Network.setCacheDisabled', { cacheDisabled: true });
      await slow.send('Network.emulateNetworkConditions', {
        offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8,
      });
      let bytes = 0;
      slow.listeners.push((m) => { if (m.method === 'Network.loadingFinished') bytes += m.params.encodedDataLength; });
      const opened = Date.now();
      await slow.open(server.url + '?level=1');
      await slow.waitForLine(/web: first frame drawn/, 60000, errors);
      const firstFrame = (Date.now() - opened) / 1000;
      console.log(`     ${(bytes / 1024).toFixed(0)} KiB over the wire, first frame ${firstFrame.toFixed(1)} s after the address was opened`);
      check(bytes < 1.2e6, `${bytes} bytes over the wire, over 1.2 MB`);
      check(firstFrame < 10, `the first frame came ${firstFrame.toFixed(1)} s after opening, over 10 s`);
    } finally {
      await slow.close();
    }
  });

  await test('offline: a second visit with the server gone starts the game from the service worker', async () => {
    const own = await serve(root);
    const visitor = await Browser.launch();
    try {
      await visitor.emulatePhone({ width: 360, height: 640, scale: 2 });
      await visitor.open(own.url + '?level=1');
      await visitor.waitForLine(/web: first frame drawn/, kBoot, errors);
      await visitor.waitFor('navigator.serviceWorker.ready.then((r) => !!r.active && r.active.state === "activated")', 30000);
      await own.close();
      await visitor.reload({ ignoreCache: false });
      await visitor.waitForLine(/web: first frame drawn/, kBoot, errors);
    } finally {
      await visitor.close();
      await own.close().catch(() => {});
    }
  });

  // The reload starts from a page at the end of a drawn win of level 1: the drawn win's own (the
  // case before it), or one of its own when that case did not run or failed.
  let wonDrawn = false, reloaded = false;
  const reloadCase = () => test('reload: the preferences and the reached level survive in IndexedDB', async () => {
    if (!wonDrawn) {
      await browser.open(server.url + '?level=1&autoplay=win');
      await browser.waitForLine(/web: run ended/, kLevel, /page exception/);
    }
    wonDrawn = false;
    await browser.waitFor('Module.heliDataSynced() && Module.heliSyncs > 0', 20000);
    const read = 'FS.readFile("/data/prefs.json", { encoding: "utf8" })';
    const prefs = JSON.parse(await browser.evaluate(read));
    check(Object.keys(prefs).length > 0, 'the run stored no preferences');
    await browser.reload();
    await browser.waitForLine(/web: first frame drawn/, kBoot, errors);
    const again = JSON.parse(await browser.evaluate(read));
    check(JSON.stringify(again) === JSON.stringify(prefs), `after the reload ${JSON.stringify(again)}, before ${JSON.stringify(prefs)}`);
    // The build's first scene opens the level reached: its progression number is the stored count
    // of finished levels (1 until one is won).
    const reached = prefs.TotalFinishedScenes ?? 1;
    await browser.waitForLine(new RegExp(`"progression":"${String(reached).padStart(4, '0')}".*"status":"Start"`), kBoot, errors);
  });

  for (const goal of ['win', 'lose']) {
    // What the same bot does in the native headless run (HELI_NATIVE) is the reference: the page
    // must reach the same kind of end, and its headless mode the very same end, to the frame.
    if (only && !only.test(`autoplay ${goal}`)) continue;
    const reference = await references[goal];
    // Drawn, a frame lasts the wall time since the last one, and software GL on a busy machine
    // draws a few frames a second: the bot's end then depends on the machine's load, so it is
    // reported, while the headless case below holds the page to the native run's end.
    await test(`autoplay ${goal}: the bot plays level 1 in the page, drawn, to an end`, async () => {
      await browser.open(server.url + `?level=1&autoplay=${goal}`);
      await browser.waitForLine(/autoplay: .*(as asked|asked to|gave up)/, kLevel, /page exception/);
      const end = outcomeOf(browser.lines);
      check(end, `the bot reached no end\n${browser.tail()}`);
      const ran = await browser.waitForLine(/web: run ended/, 30000);
      const fps = /in (\d+) frames, ([\d.]+) s of wall time/.exec(ran);
      console.log(`     drawn: ${end.text} (natively ${reference.text})` +
        (fps ? `, ${(Number(fps[1]) / Number(fps[2])).toFixed(1)} frames per second` : ''));
      const shot = await browser.screenshot();
      writeFileSync(resolve(root, '..', `web-test-${goal}.png`), shot.png);
      const d = describe(shot);
      check(d.colours > 100, `the last frame has only ${d.colours} distinct colours`);
      wonDrawn = goal === 'win';
    });
    if (goal === 'win' && (!only || only.test('reload'))) {
      await reloadCase();
      reloaded = true;
    }
    await test(`autoplay ${goal}, headless in the page: the same end as natively, within three frames`, async () => {
      // Same fixed frame time and seed; the C libraries' last-bit differences (glibc's libm, musl's)
      // may move an end by a frame, never more.
      await browser.open(server.url + `?level=1&autoplay=${goal}&headless=1`);
      await browser.waitForLine(/web: run ended/, kLevel, /page exception/);
      const end = outcomeOf(browser.lines);
      check(end && end.kind === reference.kind && end.scene === reference.scene && Math.abs(end.at - reference.at) <= 0.051,
        `the page: ${end ? end.text : 'no end'}; natively: ${reference.text}`);
      if (end.text !== reference.text) console.log(`     note: page ${end.text}, native ${reference.text}`);
    });
  }

  await test('headless in the page: a run that ends within its first slice counts that slice as busy time', async () => {
    // The page's busy time (the simulation's cost in the browser) runs up to the run's end: the
    // frame callback that ends the run counts too, here the only one (the second load, whose
    // code is compiled already, steps its three frames well inside one slice).
    for (let i = 0; i < 2; ++i) {
      await browser.open(server.url + '?level=1&frames=3&headless=1');
      await browser.waitFor('Module.heliRun !== undefined', kLevel);
    }
    const run = await browser.evaluate('Module.heliRun');
    check(run.frames === 3 && run.busySeconds > 0 && run.busySeconds <= run.wallSeconds,
      `${run.frames} frames, ${run.busySeconds} s busy in ${run.wallSeconds} s of wall time`);
  });

  if (!reloaded) await reloadCase();
} catch (e) {
  results.push(false);
  console.log(`FAIL the browser: ${e.message}`);
} finally {
  if (browser) await browser.close();
  await server.close();
}
const passed = results.filter(Boolean).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length ? 0 : 1);
