#!/usr/bin/env bash
# Every test program in orders CTest's one seed never meets: each program runs its tests twice in one
# process (--gtest_repeat=2), shuffled by each seed in turn, so that a test leaning on what another left
# behind fails. One line per program and seed; a failure's whole output is kept in its log.
# Usage: tools/shuffle-seeds.sh [-j PARALLEL] [-b BUILD] [-o OUT] [-s "SEEDS"] [PROGRAM...]
#   -j  runs side by side (1)
#   -b  the sanitizer build folder (build/test), its test programs built
#   -o  folder of the logs (build/shuffle)
#   -s  the seeds ("1 2 3 4 5 6 7 8 9 10 1234")
#   PROGRAM  names of test programs (engine_base_test ...); all of the build's without
set -uo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

parallel=1
build=build/test
out=build/shuffle
seeds="1 2 3 4 5 6 7 8 9 10 1234"
while getopts "j:b:o:s:h" option; do
  case $option in
    j) parallel=$OPTARG ;;
    b) build=$OPTARG ;;
    o) out=$OPTARG ;;
    s) seeds=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ $parallel =~ ^[1-9][0-9]*$ ]] || usage
for seed in $seeds; do
  [[ $seed =~ ^[0-9]+$ ]] && [ "$seed" -ge 1 ] && [ "$seed" -le 99999 ] || usage
done
[ -f "$build/tests/environment.sh" ] || { echo "no $build/tests: configure and build the tests first" >&2; exit 2; }
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for program in "$build"/tests/*_test; do
    [ -x "$program" ] && programs+=("$(basename "$program")")
  done
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The environment every test runs under (sanitizer options, headless drivers, test data).
# shellcheck source=/dev/null
source "$build/tests/environment.sh"

run_one() {
  local program=$1 seed=$2 log=$out/$1-$2.log start status
  local home=$out/data-homes/$1-$2
  rm -rf "$home"
  mkdir -p "$home"
  start=$(date +%s)
  # As CTest runs the program, with a data home of its own; two rounds of the whole program.
  XDG_DATA_HOME=$home CC_TEST_LIMIT_SECONDS=1800 "$build/tests/$program" --cc_check_end --gtest_brief=1 \
    --gtest_shuffle --gtest_repeat=2 --gtest_random_seed="$seed" >"$log" 2>&1
  status=$?
  local took=$(( $(date +%s) - start ))
  if [ $status -eq 0 ]; then
    echo "$program seed $seed: pass, $took s"
    rm -rf "$home" "$log"
    return 0
  fi
  echo "$program seed $seed: FAIL (exit $status, $took s): $(grep -m 3 -E '^\[  FAILED  \]|Failure|ERROR' "$log" | tr '\n' ' ' | cut -c1-300); log $log"
  return 1
}

running=0
passes=0
failures=0
wait_one() {
  if wait -n; then passes=$((passes + 1)); else failures=$((failures + 1)); fi
  running=$((running - 1))
}
total=0
for program in "${programs[@]}"; do
  [ -x "$build/tests/$program" ] || { echo "$program: not built" >&2; failures=$((failures + 1)); continue; }
  for seed in $seeds; do
    while [ $running -ge "$parallel" ]; do wait_one; done
    run_one "$program" "$seed" &
    running=$((running + 1))
    total=$((total + 1))
  done
done
while [ $running -gt 0 ]; do wait_one; done
echo "shuffle: $passes of $total runs passed, $failures failed"
[ $failures -eq 0 ]
