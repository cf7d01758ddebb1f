// The game's icon, drawn here: a white rescue cross on a round badge under a rotor, over a sky
// that darkens to the top. PNGs at the sizes phones and browsers ask for (web/package.mjs).
import { deflateSync } from 'node:zlib';

const kCrc = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = kCrc[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}
// RGBA rows, top first, as a PNG.
export function encodePng(width, height, rgba) {
  const raw = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
// Colour of the icon at (u, v) in [0, 1]², v down; `inset` shrinks the drawing toward the centre
// (a maskable icon keeps its picture inside the middle 80 %).
function shade(u, v, inset) {
  const x = (u - 0.5) / inset + 0.5, y = (v - 0.5) / inset + 0.5;
  let c = mix([11, 42, 74], [64, 150, 214], Math.min(1, Math.max(0, v)));  // the sky
  const dx = x - 0.5, dy = y - 0.56;
  const r = Math.hypot(dx, dy);
  if (r < 0.3) c = [255, 255, 255];                 // the badge
  if (r < 0.3 && r > 0.27) c = [214, 40, 40];       // its rim
  const arm = 0.065, len = 0.19;
  if ((Math.abs(dx) < arm && Math.abs(dy) < len) || (Math.abs(dy) < arm && Math.abs(dx) < len)) c = [214, 40, 40];
  if (Math.abs(y - 0.2) < 0.025 && Math.abs(x - 0.5) < 0.36) c = [235, 240, 245];  // the rotor
  if (Math.abs(x - 0.5) < 0.02 && y > 0.2 && y < 0.27) c = [235, 240, 245];        // its mast
  return c;
}

// A square icon of `size` pixels with rounded corners; `square` keeps the corners (the platform
// rounds them), `maskable` also keeps the picture inside the middle 80 % (the platform cuts it).
export function drawIcon(size, { maskable = false, square = false } = {}) {
  const rgba = Buffer.alloc(size * size * 4);
  const n = 4;  // samples a side per pixel
  const inset = maskable ? 0.8 : 1;
  const radius = maskable || square ? 0 : 0.18;
  for (let py = 0; py < size; ++py)
    for (let px = 0; px < size; ++px) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < n; ++sy)
        for (let sx = 0; sx < n; ++sx) {
          const u = (px + (sx + 0.5) / n) / size, v = (py + (sy + 0.5) / n) / size;
          const cx = Math.max(radius - u, 0, u - (1 - radius)), cy = Math.max(radius - v, 0, v - (1 - radius));
          if (radius > 0 && Math.hypot(cx, cy) > radius) continue;
          const c = shade(u, v, inset);
          r += c[0]; g += c[1]; b += c[2]; a += 1;
        }
      const i = 4 * (py * size + px), k = n * n;
      if (a) {
        rgba[i] = Math.round(r / a);
        rgba[i + 1] = Math.round(g / a);
        rgba[i + 2] = Math.round(b / a);
      }
      rgba[i + 3] = Math.round(255 * a / k);
    }
  return encodePng(size, size, rgba);
}
