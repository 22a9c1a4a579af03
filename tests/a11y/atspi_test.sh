#!/usr/bin/env bash
# Reads the running viewer as a screen reader does: starts it on its own X display
# (Xvfb), with a private D-Bus session and the AT-SPI registry, and lets
# atspi_check.py read and drive its accessibility tree.
#   atspi_test.sh TALVO DATAFILE
# Fails when anything is missing: the packages, the registry, the program's tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--inside" ]; then
  # On the display, inside the D-Bus session.
  shift
  talvo=$1 datafile=$2 workdir=$3
  launcher=/usr/libexec/at-spi-bus-launcher
  [ -x "$launcher" ] || { echo "atspi_test: $launcher missing (package at-spi2-core)" >&2; exit 1; }
  "$launcher" --launch-immediately >"$workdir/launcher.log" 2>&1 &
  launcher_pid=$!
  program_pid=
  stop() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    kill "$launcher_pid" 2>/dev/null || true
    wait 2>/dev/null || true
  }
  trap stop EXIT
  # The accessibility bus is there once the launcher answers for it.
  for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  cp "$datafile" "$workdir/TALVO.DAT"
  (cd "$workdir" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$talvo") >"$workdir/talvo.log" 2>&1 &
  program_pid=$!
  set +e
  /usr/bin/python3 "$here/atspi_check.py" "$datafile"
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "--- the program's output:" >&2
    cat "$workdir/talvo.log" >&2 || true
  fi
  exit "$status"
fi

talvo=$(realpath "${1:?usage: atspi_test.sh TALVO DATAFILE}")
datafile=$(realpath "${2:?usage: atspi_test.sh TALVO DATAFILE}")
for tool in dbus-run-session dbus-send Xvfb; do
  command -v "$tool" >/dev/null || { echo "atspi_test: $tool missing" >&2; exit 1; }
done
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
unset QT_QPA_PLATFORM
"$here/../desktop/run-under.sh" xvfb \
  dbus-run-session -- "$here/atspi_test.sh" --inside "$talvo" "$datafile" "$workdir"
