// A small static server for the packaged browser build (build/web, see web/package.mjs): each file
// is sent as its precompressed .br or .gz twin when the browser takes that encoding, with its
// Content-Encoding; names that carry a content hash may be cached for a year, the rest (the page,
// the service worker, the manifest) are checked again on every visit. Nothing above the root is
// served. The browser tests serve the build the same way (web/test/browser.mjs).
// Usage: node web/serve.mjs [BUILD_WEB_DIR] [PORT] [HOST]   (scripts/serve-web.sh)
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';
import { join, normalize, extname, sep, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
};
const kHashed = /\.[0-9a-f]{12}\.[a-z]+$/;

const isFile = (p) => { try { return statSync(p).isFile(); } catch { return false; } };

// The request handler for `root`. `options.refuse(path)` true answers 404 (the tests' failed file);
// `options.onSend({ path, encoding, bytes })` is told what each answer sent.
export function handler(root, options = {}) {
  const base = normalize(resolve(root));
  return (req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const file = normalize(join(base, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(base + sep) || (options.refuse && options.refuse(path)) || !isFile(file)) {
      res.writeHead(file.startsWith(base + sep) ? 404 : 403).end();
      return;
    }
    const accepts = String(req.headers['accept-encoding'] || '');
    let sent = file, encoding = null;
    if (/\bbr\b/.test(accepts) && isFile(file + '.br')) [sent, encoding] = [file + '.br', 'br'];
    else if (/\bgzip\b/.test(accepts) && isFile(file + '.gz')) [sent, encoding] = [file + '.gz', 'gzip'];
    const body = readFileSync(sent);
    const headers = {
      'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': kHashed.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'Vary': 'Accept-Encoding',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
    if (options.onSend) options.onSend({ path, encoding, bytes: body.length });
  };
}

// Serves `root` on HOST:PORT (0: a free port); resolves to { url, close }.
export async function serveBuild(root, { port = 0, host = '127.0.0.1', ...options } = {}) {
  const server = createServer(handler(root, options));
  await new Promise((r) => server.listen(port, host, r));
  const shown = host.includes(':') ? `[${host}]` : host;
  return { url: `http://${shown}:${server.address().port}/`, close: () => new Promise((r) => { server.closeAllConnections?.(); server.close(r); }) };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [root = 'build/web', port = '8080', host = '127.0.0.1'] = process.argv.slice(2);
  const { url } = await serveBuild(root, { port: Number(port), host });
  console.error(`serving ${resolve(root)} at ${url} (precompressed files, hashed names cached for a year)`);
}
