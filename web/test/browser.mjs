// A headless Chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe: no port,
// no WebSocket, no package beyond node), and a static server for build/web on 127.0.0.1. Shared by
// the browser tests (web/test/web-test.mjs) and the benchmark (bench/web/web-bench.mjs).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveBuild } from '../serve.mjs';
import { inflateSync } from 'node:zlib';

// Serves the packaged build of `root` on 127.0.0.1 at a free port, as scripts/serve-web.sh does
// (precompressed files with their Content-Encoding). `options.refuse(path)` true answers 404.
export async function serve(root, options = {}) {
  return serveBuild(root, options);
}

export function chromiumFlags(userDataDir) {
  const flags = [
    '--headless=new',
    '--remote-debugging-pipe',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-extensions',
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    '--mute-audio',
    `--user-data-dir=${userDataDir}`,
  ];
  // Chromium's sandbox cannot start as root; as any other user it stays on.
  if (typeof process.getuid === 'function' && process.getuid() === 0) flags.push('--no-sandbox');
  return flags;
}

// One browser with one page. Console lines are collected in `lines` ("[info] …" as the page logs them).
export class Browser {
  // `extraFlags`: more command-line switches (such as --disable-webgl2 for a browser without it).
  static async launch(extraFlags = [], executable = process.env.HELI_CHROMIUM || 'chromium') {
    const userDataDir = mkdtempSync(join(tmpdir(), 'heli-web-profile-'));
    const child = spawn(executable, [...chromiumFlags(userDataDir), ...extraFlags, 'about:blank'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
      detached: true,  // its own process group: its helper processes end with it (close())
    });
    const browser = new Browser(child, userDataDir);
    await browser.attach();
    return browser;
  }

  constructor(child, userDataDir) {
    this.child = child;
    this.userDataDir = userDataDir;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.lines = [];
    this.stderr = '';
    this.exited = false;
    child.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    child.on('exit', () => {
      this.exited = true;
      for (const { reject } of this.pending.values()) reject(new Error('chromium exited: ' + this.stderr.slice(-2000)));
      this.pending.clear();
    });
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const p = this.pending.get(message.id);
      if (!p) return;
      this.pending.delete(message.id);
      if (message.error) p.reject(new Error(`${p.method}: ${message.error.message}`));
      else p.resolve(message.result);
      return;
    }
    if (message.method === 'Runtime.consoleAPICalled') {
      const text = message.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
      this.lines.push(text);
      if (process.env.HELI_WEB_VERBOSE) process.stderr.write(`  page: ${text}\n`);
    } else if (message.method === 'Runtime.exceptionThrown') {
      const d = message.params.exceptionDetails;
      this.lines.push(`[error] page exception: ${d.exception ? d.exception.description : d.text}`);
    }
    for (const l of this.listeners) l(message);
  }

  send(method, params = {}, sessionId = this.sessionId) {
    if (this.exited) return Promise.reject(new Error('chromium has exited: ' + this.stderr.slice(-2000)));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  async attach() {
    const { targetInfos } = await this.send('Target.getTargets', {}, null);
    const page = targetInfos.find((t) => t.type === 'page');
    const targetId = page ? page.targetId : (await this.send('Target.createTarget', { url: 'about:blank' }, null)).targetId;
    this.sessionId = (await this.send('Target.attachToTarget', { targetId, flatten: true }, null)).sessionId;
    await this.send('Runtime.enable');
    await this.send('Page.enable');
  }

  // A portrait phone: CSS size, device pixel ratio, touch.
  async emulatePhone({ width = 360, height = 640, scale = 2 } = {}) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: true });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  async open(url) {
    this.lines = [];
    const loaded = this.waitForEvent('Page.loadEventFired', 60000);
    await this.send('Page.navigate', { url });
    await loaded;
  }

  // `ignoreCache` false: as a visitor reloads, through the service worker and the HTTP cache.
  async reload({ ignoreCache = true } = {}) {
    this.lines = [];
    const loaded = this.waitForEvent('Page.loadEventFired', 60000);
    await this.send('Page.reload', { ignoreCache });
    await loaded;
  }

  waitForEvent(method, timeoutMs) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { this.listeners = this.listeners.filter((x) => x !== l); reject(new Error(`no ${method} in ${timeoutMs} ms`)); }, timeoutMs);
      const l = (m) => {
        if (m.method !== method) return;
        clearTimeout(timer);
        this.listeners = this.listeners.filter((x) => x !== l);
        resolve(m.params);
      };
      this.listeners.push(l);
    });
  }

  // The first console line matching `pattern` (searched from the start of the page's log), or throws
  // after `timeoutMs` with the page's last lines. A line matching `failPattern` throws at once.
  async waitForLine(pattern, timeoutMs, failPattern = null) {
    const start = Date.now();
    for (;;) {
      const hit = this.lines.find((l) => pattern.test(l));
      if (hit) return hit;
      const bad = failPattern && this.lines.find((l) => failPattern.test(l));
      if (bad) throw new Error(`page said: ${bad}\n${this.tail()}`);
      if (this.exited) throw new Error('chromium exited: ' + this.stderr.slice(-2000));
      if (Date.now() - start > timeoutMs) throw new Error(`no line matching ${pattern} within ${timeoutMs} ms\n${this.tail()}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  tail(n = 25) {
    return this.lines.slice(-n).map((l) => '    | ' + l).join('\n');
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`evaluate ${expression}: ${r.exceptionDetails.text}`);
    return r.result.value;
  }

  async waitFor(expression, timeoutMs) {
    const start = Date.now();
    while (!(await this.evaluate(expression))) {
      if (Date.now() - start > timeoutMs) throw new Error(`${expression} stayed false for ${timeoutMs} ms`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // A PNG of what the page shows, decoded to { width, height, rgba }.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    const png = Buffer.from(data, 'base64');
    return { png, ...decodePng(png) };
  }

  async close() {
    if (!this.exited) {
      try {
        await Promise.race([this.send('Browser.close', {}, null), new Promise((r) => setTimeout(r, 3000))]);
      } catch { /* it went away while closing */ }
      if (!this.exited) this.child.kill('SIGKILL');
    }
    await new Promise((r) => (this.exited ? r() : this.child.on('exit', r)));
    try {
      process.kill(-this.child.pid, 'SIGKILL');  // helpers (crash handler, renderers) still in its group
    } catch { /* none left */ }
    // Chromium's helper processes may still be writing there for a moment after it exits.
    try {
      rmSync(this.userDataDir, { recursive: true, force: true, maxRetries: 60, retryDelay: 100 });
    } catch (e) {
      process.stderr.write(`note: could not remove ${this.userDataDir}: ${e.message}\n`);
    }
  }
}

// PNG (8-bit RGB or RGBA, not interlaced — what Chromium writes) to RGBA pixels, top row first.
export function decodePng(png) {
  if (png.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8, width = 0, height = 0, colorType = 0;
  const idat = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('only 8-bit non-interlaced PNGs');
      colorType = body[9];
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    offset += 12 + length;
  }
  const channels = colorType === 6 ? 4 : colorType === 2 ? 3 : 0;
  if (!channels) throw new Error(`PNG colour type ${colorType} is not read here`);
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; ++x) {
      rgba[(y * width + x) * 4] = line[x * channels];
      rgba[(y * width + x) * 4 + 1] = line[x * channels + 1];
      rgba[(y * width + x) * 4 + 2] = line[x * channels + 2];
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, rgba };
}
