#!/usr/bin/env bash
# Long fuzzing: runs every fuzz target of a CC_FUZZ build for the given seconds, starting from its
# committed corpus. New inputs go to a scratch folder under the build; an input that makes a target fail
# is copied into tests/fuzz/corpus/<Name>/ as a regression input, and the run ends with failure.
# Usage: tools/fuzz.sh <build folder> <seconds per target>
set -uo pipefail
cd "$(dirname "$0")/.."
# The build folder is taken from the checkout's top, as the Makefile passes it.
if [ $# -ne 2 ] || [ ! -f "$1/tests/environment.sh" ] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: tools/fuzz.sh <build folder> <seconds per target>" >&2
  exit 2
fi
build=$1
seconds=$2
corpus_root=tests/fuzz/corpus
work=$build/fuzz-long
# The environment every test runs under (sanitizer options, headless drivers, test data), written by
# the build's configuration.
# shellcheck source=/dev/null
source "$build/tests/environment.sh"

failed=()
for fuzzer in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  name=${name#fuzz_}
  mkdir -p "$work/$name/new" "$work/$name/artifacts"
  echo "== $name: $seconds s"
  if ! "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$work/$name/artifacts/" "$work/$name/new" "$corpus_root/$name" \
      > "$work/$name/log.txt" 2>&1; then
    failed+=("$name")
    tail -n 40 "$work/$name/log.txt"
  fi
  grep -E '^(stat::number_of_executed_units|Done)' "$work/$name/log.txt" || true
  for input in "$work/$name"/artifacts/*; do
    [ -f "$input" ] || continue
    cp "$input" "$corpus_root/$name/regression-$(basename "$input")"
    echo "   kept $corpus_root/$name/regression-$(basename "$input")"
    rm "$input"
  done
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Failing targets: ${failed[*]}. Their inputs are now in $corpus_root/<Name>/: fix, then commit them."
  exit 1
fi
echo "No failures."
