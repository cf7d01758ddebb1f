#!/usr/bin/env bash
# Builds the Release game and runs it; extra arguments go to heli-rescue.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target heli-rescue
cd "$root"
exec "$build/apps/heli-rescue/heli-rescue" "$@"
