// What the browser build's .data holds: the files the build list needs and nothing else.
//
// From content/project.json and the scenes of its build list (plus the fonts every Text and icon
// falls back to), every string in a content file that names a file under content/, or a font file
// under /usr/share/fonts…, is taken, and the content files among them are read in turn. A file
// that lies in content/ but nothing names (a stray export, a scratch file) stays out, as do the
// development and sample scenes unless --with-dev-scenes is given.
//
// The icon font is cut down to the icons the content names (its codepoint list too), and each
// file is written at the path the game reads it from under OUT (OUT/content/…, OUT/usr/share/…).
// Usage: node web/pack-content.mjs CONTENT_DIR OUT_DIR [--with-dev-scenes]
import { readFileSync, writeFileSync, mkdirSync, rmSync, existsSync, statSync, copyFileSync, readdirSync } from 'node:fs';
import { dirname, join, resolve, relative } from 'node:path';
import { spawnSync } from 'node:child_process';

const [contentArg, outArg, ...flags] = process.argv.slice(2);
if (!contentArg || !outArg) {
  console.error('usage: node web/pack-content.mjs CONTENT_DIR OUT_DIR [--with-dev-scenes]');
  process.exit(2);
}
const content = resolve(contentArg);
const out = resolve(outArg);
const withDev = flags.includes('--with-dev-scenes');

// Every double-quoted string of a file (content files are JSON with // comments).
function strings(text) {
  const found = [];
  const re = /"((?:[^"\\]|\\.)*)"/g;
  let m;
  while ((m = re.exec(text))) found.push(m[1]);
  return found;
}
const isFile = (p) => { try { return statSync(p).isFile(); } catch { return false; } };

const roots = ['project.json', 'fonts/Display.json', 'fonts/Icons.json'];
const project = readFileSync(join(content, 'project.json'), 'utf8');
const scenes = [...project.matchAll(/"(scenes\/[^"]+\.json)"/g)].map((m) => m[1]);
roots.push(...scenes);
if (withDev)
  for (const dir of ['scenes/dev', 'scenes/samples'])
    if (existsSync(join(content, dir)))
      for (const f of readdirSync(join(content, dir))) if (f.endsWith('.json')) roots.push(`${dir}/${f}`);

const taken = new Set();      // content paths
const system = new Set();     // absolute paths outside content/
const icons = new Set();      // icon names the content draws
const queue = [...roots];
while (queue.length) {
  const path = queue.shift();
  if (taken.has(path)) continue;
  if (!isFile(join(content, path))) {
    console.error(`pack-content: ${path} is named but not in ${content}`);
    process.exit(1);
  }
  taken.add(path);
  if (!path.endsWith('.json')) continue;
  const text = readFileSync(join(content, path), 'utf8');
  for (const m of text.matchAll(/"icon"\s*:\s*"([a-z0-9_]+)"/g)) icons.add(m[1]);
  for (const s of strings(text)) {
    if (s.startsWith('/usr/share/fonts')) {
      if (!isFile(s)) {
        console.error(`pack-content: ${path} names ${s}, which is not on this machine (scripts/setup.sh installs the font packages)`);
        process.exit(1);
      }
      system.add(s);
    } else if (/^[A-Za-z0-9_./-]+\.[A-Za-z0-9]+$/.test(s) && !s.startsWith('/') && !s.includes('..') && isFile(join(content, s))) {
      queue.push(s.replace(/^\.\//, ''));
    }
  }
}

rmSync(out, { recursive: true, force: true });
const place = (to) => { mkdirSync(dirname(to), { recursive: true }); return to; };
for (const p of taken) copyFileSync(join(content, p), place(join(out, 'content', p)));

// The icon font: its codepoint list (a stylesheet map, "name": hex) names the glyphs.
const iconsFont = readFileSync(join(content, 'fonts/Icons.json'), 'utf8');
const fontFile = /"file"\s*:\s*"([^"]+)"/.exec(iconsFont)?.[1];
const mapFile = /"codepoints"\s*:\s*"([^"]+)"/.exec(iconsFont)?.[1];
let subset = false;
if (fontFile && mapFile && fontFile.startsWith('/') && mapFile.startsWith('/') && icons.size) {
  const codes = new Map();
  for (const line of readFileSync(mapFile, 'utf8').split('\n')) {
    const m = /^\s*"?([A-Za-z0-9_]+)"?\s*:?\s*([0-9a-fA-F]{1,6})\s*,?\s*$/.exec(line);
    if (m && icons.has(m[1])) codes.set(m[1], m[2]);
  }
  const missing = [...icons].filter((n) => !codes.has(n));
  if (missing.length) {
    console.error(`pack-content: the icon font has no ${missing.join(', ')}`);
    process.exit(1);
  }
  writeFileSync(place(join(out, mapFile)), [...codes].map(([n, c]) => `${n} ${c}`).join('\n') + '\n');
  const cut = spawnSync('pyftsubset', [fontFile, `--output-file=${place(join(out, fontFile))}`,
    `--unicodes=${[...codes.values()].map((c) => 'U+' + c).join(',')}`, '--layout-features=', '--no-hinting',
    '--name-IDs=*', '--notdef-outline'], { encoding: 'utf8' });
  if (cut.status === 0) {
    subset = true;
    system.delete(fontFile);
    system.delete(mapFile);
  } else {
    console.error(`pack-content: pyftsubset could not cut the icon font (${(cut.stderr || cut.error || '').toString().trim()}): the whole font goes in`);
  }
}
for (const p of system) copyFileSync(p, place(join(out, p)));

let bytes = 0;
const all = [...taken].map((p) => join(out, 'content', p)).concat([...system].map((p) => join(out, p)));
if (subset) all.push(join(out, fontFile), join(out, mapFile));
for (const f of all) bytes += statSync(f).size;
console.error(`pack-content: ${taken.size} content files, ${system.size + (subset ? 2 : 0)} font files` +
  `${subset ? ` (the icon font cut to ${icons.size} icons)` : ''}, ${(bytes / 1024).toFixed(0)} KiB` +
  `${withDev ? ', with the development and sample scenes' : ''}`);
writeFileSync(join(out, 'files.txt'), all.map((f) => '/' + relative(out, f)).sort().join('\n') + '\n');
