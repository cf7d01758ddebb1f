#!/usr/bin/env bash
# The strategy suite's placements on every level under many frame conditions and seeds, outside the
# test suite: the bot's plan must win every run, a single rope must lose every run, and the naive
# placements (nearest, left) should end the same way in every run so that a level's difficulty does
# not hang on the frame rate.
#
#   scripts/strategy-sweep.sh [BINARY]      (default build/release/apps/heli-rescue/heli-rescue)
#
# SWEEP_LEVELS (default every level 1-20), SWEEP_STRATEGIES (default "plan nearest left single-middle
# single-end"), SWEEP_DTS (default 1/240, 1/120, 1/60, 1/30, 0.0166667, 0.05, 0.1), SWEEP_SEEDS
# (default "1 2 3"), SWEEP_JITTERS (default "0 0.01"), SWEEP_JOBS runs at once (default 4).
# Prints, per level and strategy, the runs won of the runs played, and the conditions of every run
# that broke the rule above. Exit code 1 when the plan lost or a single rope won a run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$root/build/release/apps/heli-rescue/heli-rescue}"
[[ -x "$bin" ]] || { echo "sweep: no game binary at $bin (build it first)" >&2; exit 2; }
levels="${SWEEP_LEVELS:-$(seq -s ' ' 1 20)}"
strategies="${SWEEP_STRATEGIES:-plan nearest left single-middle single-end}"
dts="${SWEEP_DTS:-0.0041666667 0.0083333333 0.0166666667 0.0333333333 0.0166667 0.05 0.1}"
seeds="${SWEEP_SEEDS:-1 2 3}"
jitters="${SWEEP_JITTERS:-0 0.01}"
jobs="${SWEEP_JOBS:-4}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One run: prints "level strategy dt jitter seed win|lose|none seconds".
run_one() {
  local bin="$1" work="$2" level="$3" strategy="$4" dt="$5" jitter="$6" seed="$7"
  local dir
  dir="$(mktemp -d "$work/run.XXXXXX")"
  local line
  line="$("$bin" --headless --data-dir "$dir" --level "$level" --autoplay win \
      --autoplay-strategy "$strategy" --dt "$dt" --dt-jitter "$jitter" --seed "$seed" --log-level info 2>&1 |
      grep -o 'strategy [a-z-]* seed [0-9]*: [a-z]* after [0-9.]* s' | tail -n 1 || true)"
  rm -rf "$dir"
  local result=none seconds=0
  if [[ -n "$line" ]]; then
    result="$(awk '{print $5}' <<<"$line")"
    seconds="$(awk '{print $7}' <<<"$line")"
  fi
  echo "$level $strategy $dt $jitter $seed $result $seconds"
}
export -f run_one

for level in $levels; do
  for strategy in $strategies; do
    for dt in $dts; do
      for jitter in $jitters; do
        for seed in $seeds; do echo "$level $strategy $dt $jitter $seed"; done
      done
    done
  done
done | xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" "$2" "$3" "$4" "$5" "$6"' "$bin" "$work" >"$work/results"

sort -k1,1n -k2,2 "$work/results" | awk '
  {
    key = $1 " " $2; n[key]++
    if ($6 == "win") { w[key]++; if (!(key in lo) || $7 < lo[key]) lo[key] = $7; if ($7 > hi[key]) hi[key] = $7 }
    if (!(key in seen)) { seen[key] = 1; order[++k] = key }
    odd = ($2 == "plan" && $6 != "win") || ($2 ~ /^single/ && $6 == "win")
    if (odd) { bad++; broken[key] = broken[key] " dt=" $3 "/j=" $4 "/s=" $5 ":" $6 }
  }
  END {
    printf "%-6s %-14s %-7s %s\n", "level", "strategy", "won", "win times"
    for (i = 1; i <= k; i++) {
      split(order[i], f, " ")
      key = order[i]
      times = (key in lo) ? sprintf("%.1f-%.1f s", lo[key], hi[key]) : "-"
      mixed = (w[key] + 0 > 0 && w[key] + 0 < n[key]) ? "  (mixed)" : ""
      printf "%-6s %-14s %3d/%-3d %s%s%s\n", f[1], f[2], w[key] + 0, n[key], times, mixed, broken[key]
    }
    exit(bad > 0 ? 1 : 0)
  }'
