#!/usr/bin/env bash
# Reads the running viewer as a screen reader does: on its own X display (Xvfb), with a
# private D-Bus session and the AT-SPI registry, atspi_check.py starts the viewer, reads
# and drives its accessibility tree, and closes it.
#   atspi_test.sh TALVO DATAFILE
# Fails when anything is missing: the packages, the registry, the program's tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--inside" ]; then
  # On the display, inside the D-Bus session.
  shift
  talvo=$1 datafile=$2 workdir=$3
  # The session bus starts the accessibility bus's launcher (at-spi-bus-launcher) when
  # it is first asked for the bus: the bus is there once the launcher answers. It ends
  # with the session bus.
  deadline=$((SECONDS + 90))
  until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >"$workdir/bus.log" 2>&1; do
    if [ $SECONDS -ge $deadline ]; then
      echo "atspi_test: waited 90 s for the accessibility bus (org.a11y.Bus.GetAddress); the last answer:" >&2
      cat "$workdir/bus.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  cp "$datafile" "$workdir/TALVO.DAT"
  set +e
  /usr/bin/python3 "$here/atspi_check.py" "$talvo" "$datafile" "$workdir"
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
[ -x /usr/libexec/at-spi-bus-launcher ] ||
  { echo "atspi_test: /usr/libexec/at-spi-bus-launcher missing (package at-spi2-core)" >&2; exit 1; }
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
unset QT_QPA_PLATFORM
"$here/../desktop/run-under.sh" xvfb \
  dbus-run-session -- "$here/atspi_test.sh" --inside "$talvo" "$datafile" "$workdir"
