#!/usr/bin/env bash
# The browser build's tests: builds build/web (scripts/web.sh) and plays it in headless Chromium
# (web/test/web-test.mjs), comparing the bot's ends with the native build's heli-rescue given as
# the first argument, and beside it checks the page's layout on other screen shapes
# (web/test/web-layout-test.mjs). When Debian's emscripten or chromium cannot be installed at all,
# says so loudly and skips; every other failure fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${1:?usage: web-test.sh NATIVE_HELI_RESCUE}"
start=$(date +%s.%N)
status=0
"$root/scripts/web-setup.sh" || status=$?
if [ "$status" -eq 3 ]; then
  echo "##################################################################################" >&2
  echo "### SKIPPED: the browser tests — emscripten or chromium cannot be installed here ###" >&2
  echo "##################################################################################" >&2
  exit 0
fi
[ "$status" -eq 0 ] || exit "$status"
"$root/scripts/web.sh"
# The layout cases (a few page loads, about 10 s) run beside the first of the page cases, which
# mostly wait on the page; their lines are shown after the page cases' own.
layout_log="$(mktemp)"
trap 'rm -f "$layout_log"' EXIT
node "$root/web/test/web-layout-test.mjs" "${HELI_WEB_OUT:-$root/build/web}" >"$layout_log" 2>&1 &
layout_pid=$!
page_status=0
HELI_NATIVE="$(cd "$(dirname "$native")" && pwd)/$(basename "$native")" \
  node "$root/web/test/web-test.mjs" "${HELI_WEB_OUT:-$root/build/web}" || page_status=$?
layout_status=0
wait "$layout_pid" || layout_status=$?
cat "$layout_log" >&2
[ "$page_status" -eq 0 ] || exit "$page_status"
[ "$layout_status" -eq 0 ] || exit "$layout_status"
awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "web-test: set-up, build and browser tests took %.1f s\n", b - a }' >&2
