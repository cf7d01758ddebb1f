#!/usr/bin/env bash
# Soak of the bot's plan outside the test suite: every level played to a win under several frame
# conditions and many seeds, the wins counted per level. The strategy sweep with the plan alone and
# a wider grid of seeds.
#
#   scripts/soak.sh [BINARY]      (default build/release/apps/heli-rescue/heli-rescue)
#
# Conditions: --dt 1/60 and 1/30, each with --dt-jitter 0, 0.01 and 0.03; SOAK_SEEDS seeds each
# (default 20), SOAK_LEVELS levels (default every level), SOAK_DTS and SOAK_JITTERS to change the
# grid, SOAK_JOBS runs at once (default: the number of cores, at most 6). Exit code 1 when any run
# did not win.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cores="$(nproc)"
SWEEP_STRATEGIES=plan \
SWEEP_LEVELS="${SOAK_LEVELS:-$(seq -s ' ' 1 20)}" \
SWEEP_DTS="${SOAK_DTS:-0.0166667 0.0333333}" \
SWEEP_JITTERS="${SOAK_JITTERS:-0 0.01 0.03}" \
SWEEP_SEEDS="$(seq -s ' ' 1 "${SOAK_SEEDS:-20}")" \
SWEEP_JOBS="${SOAK_JOBS:-$((cores < 6 ? cores : 6))}" \
  exec "$root/scripts/strategy-sweep.sh" "$@"
