#!/bin/sh
# Rewrites the generated parts of the docs from the code and the scenes: the signal table of
# docs/signals.md (tests/game/SignalTableTest.cpp) and the engine types of docs/content-format.md
# (tests/game/ContentFormatDocTest.cpp). Usage: scripts/update-docs.sh [build dir] (default
# build/release, which must have test_game built).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
exe=$build/tests/test_game
[ -x "$exe" ] || { echo "no $exe: build test_game first (cmake --build $build --target test_game)" >&2; exit 2; }
cd "$root"
HELI_UPDATE_DOCS=1 "$exe" --gtest_filter='SignalTable.*:ContentFormatDoc.EngineTypes*' --gtest_brief=1
