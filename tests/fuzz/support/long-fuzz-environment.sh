#!/usr/bin/env bash
# Checks that tools/fuzz.sh runs the fuzz targets under the environment CTest gives every test: the
# script starts from an empty environment and runs a stand-in target that records what it sees.
# Usage: long-fuzz-environment.sh <repo> <build tests folder> <variable names...>
set -euo pipefail
repo=$1
tests_build=$2
shift 2

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir -p "$fake/tests/fuzz"
[ -f "$tests_build/environment.sh" ] && ln -s "$tests_build/environment.sh" "$fake/tests/environment.sh"
cat > "$fake/tests/fuzz/fuzz_Environment" <<'TARGET'
#!/usr/bin/env bash
env > "$(dirname "$0")/../../seen.txt"
TARGET
chmod +x "$fake/tests/fuzz/fuzz_Environment"

env -i PATH="$PATH" HOME="${HOME:-/tmp}" bash "$repo/tools/fuzz.sh" "$fake" 1 > "$fake/run.txt" 2>&1 || true
missing=0
for name in "$@"; do
  expected="$name=${!name-}"
  if ! grep -qxF -- "$expected" "$fake/seen.txt" 2>/dev/null; then
    echo "the fuzz target did not get $expected"
    missing=1
  fi
done
[ "$missing" -eq 0 ] || { cat "$fake/run.txt"; exit 1; }
echo "the fuzz target ran under all $# variables"
