#!/usr/bin/env bash
# layers.sh on its fixture, a small tree whose views/views.cpp includes the core's header
# (line 3), skipping the api: it must fail and name that line, and that line alone.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$("$here/layers.sh" "$here/fixture" 2>&1)
status=$?
echo "$out"
[ $status -ne 0 ] || { echo "FAILED: layers.sh passed the fixture's include that skips a layer" >&2; exit 1; }
grep -q '^views/views.cpp:3: includes platform/core/core.h' <<<"$out" ||
  { echo "FAILED: layers.sh did not name views/views.cpp:3" >&2; exit 1; }
named=$(grep -c '^[^ ]*:[0-9]*: ' <<<"$out")
[ "$named" -eq 1 ] || { echo "FAILED: layers.sh named $named lines, the fixture breaks the order on one" >&2; exit 1; }
echo "layers.sh fails on the fixture's include that skips a layer, and names it"
