#!/usr/bin/env bash
# Runs a command while every core of the machine is busy, to show that tests do not
# depend on the machine's speed or load:
#
#   scripts/under-load.sh CMD...
#   scripts/under-load.sh ctest --test-dir build/sanitize --repeat until-fail:20 -R 'atspi|desktop'
#
# The load is stress-ng's CPU workers, one a core (LOAD_WORKERS sets how many); they
# start before the command and are stopped when it ends, however it ends. The command's
# exit status is the script's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || { echo "usage: scripts/under-load.sh CMD..." >&2; exit 2; }
if [ "${TALVO_SUBREAPER_PID:-}" != "$PPID" ]; then
  "$here/deps.sh" test
  exec /usr/bin/python3 "$here/../tests/support/subreaper.py" --what scripts/under-load.sh -- "$0" "$@"
fi
workers=${LOAD_WORKERS:-$(nproc 2>/dev/null || echo 2)}
stress-ng --cpu "$workers" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT
echo "== under load: $workers stress-ng CPU workers (pid $load)"
set +e
"$@"
status=$?
set -e
exit "$status"
