#!/usr/bin/env bash
# Chaos play over many seeds: each seed's run of the two-player chaos test (make chaos) goes to a log of
# its own, and one line per seed tells how it ended; a failed seed's line names its turn, its step and a
# picture of the screen at that step. Without seeds, the hundred of the long round: 1 to 98, 8181 and
# 9292, three turns each.
# Usage: tools/chaos-seeds.sh [-j PARALLEL] [-t TURNS] [-b BUILD] [-o OUT] [SEED...]
#   -j  seeds run side by side (1); each keeps about one core busy
#   -t  whole turns per seed (3)
#   -b  the sanitizer build folder holding game_twoplayer_test (build/test)
#   -o  folder of the logs and pictures (build/chaos): seed-<n>.log and seed-<n>/*.png
set -uo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

parallel=1
turns=3
build=build/test
out=build/chaos
while getopts "j:t:b:o:h" option; do
  case $option in
    j) parallel=$OPTARG ;;
    t) turns=$OPTARG ;;
    b) build=$OPTARG ;;
    o) out=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
for number in "$parallel" "$turns"; do
  [[ $number =~ ^[1-9][0-9]*$ ]] || usage
done
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=($(seq 1 98) 8181 9292)
for seed in "${seeds[@]}"; do
  [[ $seed =~ ^[0-9]+$ ]] || usage
done
program=$build/tests/game_twoplayer_test
[ -x "$program" ] || { echo "no $program: build it first (make chaos builds it)" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The environment every test runs under (sanitizer options, headless drivers, test data).
# shellcheck source=/dev/null
source "$build/tests/environment.sh"

# One seed: its line on standard output, its status as the exit status.
run_seed() {
  local seed=$1 log=$out/seed-$1.log start status line
  rm -rf "$out/seed-$seed"
  mkdir -p "$out/seed-$seed"
  start=$(date +%s)
  CC_CHAOS_SEED=$seed CC_CHAOS_TURNS=$turns CC_TEST_LIMIT_SECONDS=3600 CC_TWOPLAYER_SHOTS=$out/seed-$seed \
    "$program" --gtest_filter='ChaosPlay.EverySeeded*' --gtest_brief=1 >"$log" 2>&1
  status=$?
  local took=$(( $(date +%s) - start ))
  if [ $status -eq 0 ] && grep -q 'PASSED' "$log"; then
    echo "seed $seed: pass, $turns turns, $took s"
    return 0
  fi
  line=$(grep -m 1 '^step failed: ' "$log" | sed 's/^step failed: //')
  echo "seed $seed: FAIL, ${line:-exit status $status, no step named}; log $log"
  return 1
}

running=0
failures=0
passes=0
wait_one() {
  if wait -n; then passes=$((passes + 1)); else failures=$((failures + 1)); fi
  running=$((running - 1))
}
for seed in "${seeds[@]}"; do
  while [ $running -ge "$parallel" ]; do wait_one; done
  run_seed "$seed" &
  running=$((running + 1))
done
while [ $running -gt 0 ]; do wait_one; done
echo "chaos: $passes of ${#seeds[@]} seeds passed, $failures failed ($turns turns each)"
[ $failures -eq 0 ]
