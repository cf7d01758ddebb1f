#!/usr/bin/env bash
# Builds the game for the browser into build/web/: index.html (web/index.html as it stands),
# heli-rescue.js, heli-rescue.wasm and heli-rescue.data (content/ and the font files it names).
# Runs scripts/web-setup.sh first (the toolchain and the libraries built from Debian's sources).
# Serve build/web/ over http (python3 -m http.server -d build/web) and open it on a phone.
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
mkdir -p "$out"
cp "$tree/web/heli-rescue.js" "$tree/web/heli-rescue.wasm" "$tree/web/heli-rescue.data" "$out/"
cp "$root/web/index.html" "$out/index.html"
awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "web: build took %.1f s\n", b - a }' >&2
ls -l "$out" >&2
