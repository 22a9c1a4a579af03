#!/usr/bin/env bash
# What a person hears: the running viewer used with the Orca screen reader, as a blind
# user would, on its own X display (Xvfb), in a private D-Bus session with the
# accessibility bus, its own runtime folder and home, and speech-dispatcher speaking
# into a file (an output module that writes each message). orca_check.py presses the
# keys (xdotool) and checks what was spoken.
#   orca_test.sh TALVO DATAFILE
# Exits 77 (skipped) only when Orca cannot start; a missing package is a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--inside" ]; then
  # On the display, inside the D-Bus session.
  shift
  talvo=$1 datafile=$2 work=$3
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher/modules" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$work/logs"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  spoken=$work/spoken.txt
  : >"$spoken"
  # Every message the reader speaks is written to the file, one line each, and counts as
  # spoken when that is done; there is no sound device here (ALSA's null device).
  cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
LogLevel 3
LogDir "$work/logs"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
EOF
  cat >"$XDG_CONFIG_HOME/speech-dispatcher/modules/capture.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\"\$DATA\\" >> $spoken"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "en"
EOF
  pids=()
  stop() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
      # Orca may take its time to end; it is made to.
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    done
  }
  trap stop EXIT
  launcher=/usr/libexec/at-spi-bus-launcher
  [ -x "$launcher" ] || { echo "orca_test: $launcher missing (package at-spi2-core)" >&2; exit 1; }
  "$launcher" --launch-immediately >"$work/logs/launcher.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 300); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  export SPEECHD_ADDRESS=unix_socket:$XDG_RUNTIME_DIR/speechd.sock
  speech-dispatcher --run-single --timeout 0 --config-dir "$XDG_CONFIG_HOME/speech-dispatcher" \
    --communication-method unix_socket --socket-path "$XDG_RUNTIME_DIR/speechd.sock" \
    >"$work/logs/speechd.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 300); do [ -S "$XDG_RUNTIME_DIR/speechd.sock" ] && break; sleep 0.1; done
  [ -S "$XDG_RUNTIME_DIR/speechd.sock" ] || {
    echo "orca_test: speech-dispatcher did not start:" >&2
    cat "$work/logs/speechd.out" "$work/logs"/*.log >&2 2>/dev/null || true
    exit 1
  }
  # Orca with its default settings; there is no braille display here. Orca starts only
  # while no other Orca of this user runs (another test's, say): it is started again
  # once that one has ended (five tries, each after up to a minute's wait).
  started=no
  for _ in $(seq 1 5); do
    for _ in $(seq 1 600); do
      pgrep -u "$(id -u)" -x orca >/dev/null || break
      sleep 0.1
    done
    orca --disable braille --disable braille-monitor --debug-file="$work/orca.log" \
      >"$work/logs/orca.out" 2>&1 &
    orca_pid=$!
    for _ in $(seq 1 600); do
      grep -q "Screen reader on" "$spoken" && break
      kill -0 "$orca_pid" 2>/dev/null || break
      sleep 0.1
    done
    if grep -q "Screen reader on" "$spoken"; then
      started=yes
      pids+=($orca_pid)
      break
    fi
    kill "$orca_pid" 2>/dev/null || true
    wait "$orca_pid" 2>/dev/null || true
    grep -q "Another screen reader process" "$work/logs/orca.out" || break
  done
  if [ "$started" != yes ]; then
    echo "orca_test: SKIPPED: Orca did not start (it never said \"Screen reader on\"):" >&2
    tail -20 "$work/logs/orca.out" >&2 || true
    exit 77
  fi
  cp "$datafile" "$work/TALVO.DAT"
  (cd "$work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$talvo") >"$work/talvo.log" 2>&1 &
  pids+=($!)
  set +e
  /usr/bin/python3 "$here/orca_check.py" "$datafile" "$spoken" "$work/talvo.log"
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "--- what was spoken:" >&2
    cat "$spoken" >&2 || true
    echo "--- the program's output:" >&2
    cat "$work/talvo.log" >&2 || true
  fi
  exit "$status"
fi

talvo=$(realpath "${1:?usage: orca_test.sh TALVO DATAFILE}")
datafile=$(realpath "${2:?usage: orca_test.sh TALVO DATAFILE}")
for tool in orca speech-dispatcher dbus-run-session dbus-send Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "orca_test: $tool missing (see scripts/packages.txt)" >&2; exit 1; }
done
[ -x /usr/lib/speech-dispatcher-modules/sd_generic ] ||
  { echo "orca_test: speech-dispatcher's generic module is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM SPEECHD_ADDRESS
"$here/../desktop/run-under.sh" xvfb \
  dbus-run-session -- "$here/orca_test.sh" --inside "$talvo" "$datafile" "$work"
