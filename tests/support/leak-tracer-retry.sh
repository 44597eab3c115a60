#!/usr/bin/env bash
# Runs one test program. LeakSanitizer stops every thread of an exiting process through a tracer of its
# own; on a heavily loaded machine that tracer has been seen to crash ("Tracer caught signal 11") after
# the tests inside had all passed. The crash is the checker's, not the program's, and the leak check did
# not run, so the program is run once more; every other outcome, and a second tracer crash, stands.
set -u
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
# Standard output is left alone (test discovery reads it); standard error is shown as it comes and kept.
{ "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2; } 3>&1
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q '^Tracer caught signal' "$errors" &&
   grep -q 'LeakSanitizer has encountered a fatal error' "$errors"; then
  echo "leak-tracer-retry: the leak checker's tracer crashed; running the program once more" >&2
  "$@"
  exit $?
fi
exit "$status"
