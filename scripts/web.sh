#!/usr/bin/env bash
# Builds the game for the browser into build/web/: index.html, heli-rescue.<hash>.js, .wasm and
# .data (what the build list needs of content/ and the font files it names), the manifest, icons
# and service worker, each beside its .br and .gz (web/package.mjs prints the bytes).
# Runs scripts/web-setup.sh first (the toolchain and the libraries built from Debian's sources).
# Serve build/web/ with scripts/serve-web.sh and open it on a phone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/web-setup.sh"
out="${HELI_WEB_OUT:-$root/build/web}"
tree="${HELI_WEB_TREE:-$root/build/web-cmake}"
export NODE_PATH=/usr/share/nodejs  # the JS optimizer of -O2 needs Debian's acorn
start=$(date +%s.%N)
emcmake cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHELI_WERROR=ON \
  -DHELI_WEB_DEPS="${HELI_WEB_DEPS:-$root/build/web-deps}/prefix" >"$tree.configure.log" 2>&1 ||
  { cat "$tree.configure.log" >&2; exit 1; }
cmake --build "$tree" -j "${HELI_WEB_JOBS:-$(nproc)}" --target heli-rescue
# Hashed names, the manifest, icons and service worker, precompressed twins (web/package.mjs).
node "$root/web/package.mjs" "$tree/web" "$out"
awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "web: build took %.1f s\n", b - a }' >&2
