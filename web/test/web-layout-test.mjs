// The page's layout on screens of other shapes, in headless Chromium (web/test/browser.mjs):
//   - a landscape desktop page shows the game as a 9:16 column, centred, full height, and the
//     game's screen is that column at the device's pixels;
//   - a phone with a notch and a home bar (the browser's safe-area insets, emulated) hands the
//     insets to the game in canvas pixels; turned to landscape, only the insets that reach the
//     column; and a touch screen held sideways shows the hint to turn it, the game waiting.
// Usage: node web/test/web-layout-test.mjs BUILD_WEB_DIR
import { Browser, serve } from './browser.mjs';

const root = process.argv[2] || 'build/web';
const server = await serve(root);
const browser = await Browser.launch();
let failures = 0;
function check(ok, what) {
  process.stderr.write(`${ok ? 'ok  ' : 'FAIL'} ${what}\n`);
  if (!ok) failures++;
}

try {
  await browser.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 2, mobile: false });
  await browser.open(server.url + '?level=1');
  const line = await browser.waitForLine(/web: canvas \d+x\d+/, 60000, /\[error\]/);
  const [, w, h] = /web: canvas (\d+)x(\d+)/.exec(line);
  const rect = await browser.evaluate('(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()');
  check(Math.abs(rect[2] - 405) < 1 && Math.abs(rect[3] - 720) < 1, `landscape 1280x720: the canvas is the 9:16 column (${rect.slice(2).join('x')} CSS px)`);
  check(Math.abs(rect[0] - (1280 - rect[2]) / 2) < 1, `landscape: the column is centred (left ${rect[0]})`);
  check(Math.abs(w - 810) <= 1 && Number(h) === 1440, `landscape: the game's screen is the column at ratio 2 (${w}x${h})`);

  const safe = await browser.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 44, bottom: 34 } }).then(() => true, () => false);
  if (!safe) {
    process.stderr.write('note: this Chromium cannot emulate safe-area insets; that case is skipped\n');
  } else {
    await browser.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 780, deviceScaleFactor: 3, mobile: true });
    await browser.open(server.url + '?level=1');
    const insets = await browser.waitForLine(/web: safe area insets/, 60000, /\[error\]/);
    check(/insets 132,0,102,0 /.test(insets), `a phone with a notch and a home bar: ${insets}`);
    // Turned: the notch and the rounded corners fall beside the 9:16 column, the home bar under it.
    await browser.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 44, right: 44, bottom: 21 } });
    await browser.send('Emulation.setDeviceMetricsOverride', { width: 780, height: 360, deviceScaleFactor: 3, mobile: true });
    await browser.open(server.url + '?level=1');
    const turned = await browser.waitForLine(/web: safe area insets/, 60000, /\[error\]/);
    check(/insets 0,0,63,0 /.test(turned), `the phone turned, the game in its column: ${turned}`);
    // A touch screen held sideways: the hint to turn it stands over the game, which waits.
    await browser.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await browser.open(server.url + '?level=1');
    await browser.waitForLine(/web: canvas \d+x\d+/, 60000, /\[error\]/);
    await new Promise((r) => setTimeout(r, 1500));
    const [hint, paused] = await browser.evaluate('[getComputedStyle(document.getElementById("turn")).display, !!Module.heliPaused]');
    check(hint === 'flex' && paused, `a touch phone turned sideways: the hint ${hint === 'flex' ? 'shows' : 'is hidden'}, the game ${paused ? 'waits' : 'runs'}`);
    await browser.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 780, deviceScaleFactor: 3, mobile: true });
    await new Promise((r) => setTimeout(r, 1500));
    const [upright, running] = await browser.evaluate('[getComputedStyle(document.getElementById("turn")).display, !Module.heliPaused]');
    check(upright === 'none' && running, `turned upright again: the hint ${upright === 'none' ? 'goes' : 'stays'}, the game ${running ? 'runs' : 'waits'}`);
  }
} finally {
  await browser.close();
  await server.close();
}
process.stderr.write(failures ? `web-layout-test: ${failures} failed\n` : 'web-layout-test: all passed\n');
process.exit(failures ? 1 : 0);
