#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, and runs every test.
# The browser build compiles while the tests run (its tests run after them), and ctest starts the
# longest entries first (tests/ctest-costs.txt, until the build directory has times of its own).
# Prints how long each part took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/asan"
times=()
part_start=0
part() { part_start=$(date +%s); echo "test.sh: $1" >&2; }
part_done() { times+=("$(printf '%-44s %5d s' "$1" $(($(date +%s) - part_start)))"); }
report() {
  echo "test.sh: time of each part" >&2
  for t in "${times[@]}"; do echo "  $t" >&2; done
}
trap report EXIT

part "setup"
"$root/scripts/setup.sh"
part_done "setup"

part "sanitizer build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHELI_SANITIZE=ON -DHELI_WERROR=ON
cmake --build "$build" -j "$(nproc)"
part_done "sanitizer build"

# The WebAssembly build needs nothing of the tests: it compiles beside them, filling the cores
# that the last long test entries leave idle. Its log is shown if it fails; web-test.sh below
# runs the same build again (then a no-op) and reports any failure as its own.
web_log="$root/build/web-build.log"
mkdir -p "$root/build"
( "$root/scripts/web-setup.sh" && "$root/scripts/web.sh" ) >"$web_log" 2>&1 &
web_pid=$!
web_start=$(date +%s)

part "ctest"
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp "$root/tests/ctest-costs.txt" "$costs"
fi
# intercept_tls_get_addr=0: the leak check's tracking of dynamic thread-local blocks misreads the GL
# driver's, and now and then the leak scan itself crashes at the exit of a process that drew with it
# ("Tracer caught signal 11", seen in the layout runs and in test_framework_screens). Leaks are still
# reported; a pointer held only in such a block could at worst show as a leak.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=$?
part_done "ctest"

web_status=0
wait "$web_pid" || web_status=$?
times+=("$(printf '%-44s %5d s' "browser build, beside ctest (wall)" $(($(date +%s) - web_start)))")
# 3: the toolchain cannot be installed here, which web-test.sh reports as a skip.
if [ "$web_status" -ne 0 ] && [ "$web_status" -ne 3 ]; then
  echo "test.sh: the browser build failed:" >&2
  tail -n 40 "$web_log" >&2
fi
[ "$status" -eq 0 ] || exit "$status"

# The WebAssembly build in headless Chromium, its bot runs compared with this build's.
part "browser tests"
"$root/scripts/web-test.sh" "$build/apps/heli-rescue/heli-rescue"
part_done "browser tests"
