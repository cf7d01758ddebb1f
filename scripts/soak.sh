#!/usr/bin/env bash
# Soak of the autoplay bot outside the test suite: every level played to a win under several frame
# conditions and seeds, and the win rate printed per level and condition.
#
#   scripts/soak.sh [BINARY]      (default build/release/apps/heli-rescue/heli-rescue)
#
# Conditions: --dt 1/60 and 1/30, each with --dt-jitter 0, 0.01 and 0.03; SOAK_SEEDS seeds each
# (default 20), SOAK_LEVELS levels (default "1 2 3 4 5 6 7 8 9 10"), SOAK_DTS and SOAK_JITTERS to
# change the grid, SOAK_JOBS runs at once (default: the number of cores, at most 6). A failed run's
# last log lines go to SOAK_LOG (default a temporary file, named at the end). Exit code 1 when any
# run did not win.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$root/build/release/apps/heli-rescue/heli-rescue}"
[[ -x "$bin" ]] || { echo "soak: no game binary at $bin (build it first)" >&2; exit 2; }
seeds="${SOAK_SEEDS:-20}"
levels="${SOAK_LEVELS:-1 2 3 4 5 6 7 8 9 10}"
dts="${SOAK_DTS:-0.0166667 0.0333333}"
jitters="${SOAK_JITTERS:-0 0.01 0.03}"
cores="$(nproc)"
jobs="${SOAK_JOBS:-$((cores < 6 ? cores : 6))}"
work="$(mktemp -d)"
log="${SOAK_LOG:-$work/failures.log}"
trap 'rm -rf "$work/runs"' EXIT
mkdir -p "$work/runs"

# One run: prints "level dt jitter seed result".
run_one() {
  local bin="$1" runs="$2" level="$3" dt="$4" jitter="$5" seed="$6"
  local dir
  dir="$(mktemp -d "$runs/run.XXXXXX")"
  local result=win
  if ! "$bin" --headless --data-dir "$dir" --level "$level" --autoplay win --dt "$dt" --dt-jitter "$jitter" \
      --seed "$seed" --log-level warning >"$dir/out" 2>&1; then
    result=fail
    { echo "== level $level --dt $dt --dt-jitter $jitter --seed $seed"; tail -n 5 "$dir/out"; } >"$dir/failure"
  fi
  echo "$level $dt $jitter $seed $result"
}
export -f run_one

for level in $levels; do
  for dt in $dts; do
    for jitter in $jitters; do
      for seed in $(seq 1 "$seeds"); do echo "$level $dt $jitter $seed"; done
    done
  done
done | xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" "$2" "$3" "$4" "$5"' "$bin" "$work/runs" >"$work/results"

cat "$work/runs"/*/failure >"$log" 2>/dev/null || true

printf '%-6s %-10s %-7s %s\n' level dt jitter won
sort -k1,1n -k2,2 -k3,3 "$work/results" | awk '
  { key = $1 " " $2 " " $3; n[key]++; if ($5 == "win") w[key]++; if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
  END {
    total = 0; won = 0
    for (i = 1; i <= k; i++) {
      split(order[i], f, " ")
      printf "%-6s %-10s %-7s %d/%d\n", f[1], f[2], f[3], w[order[i]] + 0, n[order[i]]
      total += n[order[i]]; won += w[order[i]]
    }
    printf "all: %d/%d won\n", won, total
    exit(won == total ? 0 : 1)
  }' && status=0 || status=1
if [[ $status -ne 0 ]]; then echo "soak: the runs that did not win, with their last log lines: $log" >&2; fi
exit $status
