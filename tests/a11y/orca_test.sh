#!/usr/bin/env bash
# What a person hears: the running viewer used with the Orca screen reader, as a blind
# user would, on its own X display (Xvfb), in a private D-Bus session with the
# accessibility bus, its own runtime folder and home, and speech-dispatcher speaking
# into a file (an output module that writes each message). orca_check.py presses the
# keys (xdotool) and checks what was spoken.
#   orca_test.sh TALVO DATAFILE [PART]
# PART is what orca_check.py hears: "reader" (the default: dialogs, views, review and
# reading on) or "menu bar". Exits 77 (skipped) only when Orca cannot start; a missing
# package is a failure.
#
# Orca refuses to start while another Orca of the same user runs anywhere on the machine
# (it looks for one by process name). So that another Orca (a desktop's, another run's)
# changes nothing, the session runs in a process namespace of its own, where only its
# own processes are seen: as root, or as a normal user through a user namespace. Where
# neither can be made (a container that forbids them), it waits for the other Orca.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--inside" ]; then
  # On the display, inside the D-Bus session.
  shift
  talvo=$1 datafile=$2 work=$3 part=$4
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher/modules" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$work/logs"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  spoken=$work/spoken.txt
  : >"$spoken"
  # Every message the reader speaks is written to the file, one line each, and is then
  # said for a moment, as a voice takes a moment (the end of a message that the speech
  # server reports at once, Orca's speech client drops: it registers for the end only
  # once the message is queued, as its source says; Say All, which waits for the end of
  # each line, then stops). There is no sound device here (ALSA's null device). The
  # speech server logs the events it sends, for the check to show where that went wrong.
  cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
LogLevel 5
LogDir "$work/logs"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
EOF
  cat >"$XDG_CONFIG_HOME/speech-dispatcher/modules/capture.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\"\$DATA\\" >> $spoken; sleep 0.05"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "en"
EOF
  pids=()
  # Whether a process still runs (one that has ended but is not yet waited for does not).
  running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $state != Z* ]]
  }
  # Each ends in the reverse order of its start, the viewer first and the buses last, so
  # that none loses what it talks to while it ends (Orca says goodbye through the speech
  # server). One that has not ended after ten seconds is made to.
  stop() {
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
      pid=${pids[i]}
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do running "$pid" || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    done
  }
  trap stop EXIT
  launcher=/usr/libexec/at-spi-bus-launcher
  [ -x "$launcher" ] || { echo "orca_test: $launcher missing (package at-spi2-core)" >&2; exit 1; }
  "$launcher" --launch-immediately >"$work/logs/launcher.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 600); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  # Every key the viewer passes to the reader (Qt asks the registry, which asks Orca,
  # whether the reader takes it) and each answer, with the time each was seen on the
  # bus: how long the reader took shows whether Qt's wait for it could run out.
  keys=$work/keys.tsv
  bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) || {
    echo "orca_test: the accessibility bus did not come up in a minute:" >&2
    cat "$work/logs/launcher.log" >&2
    exit 1
  }
  dbus-monitor --address "${bus// /}" --profile \
    "type='method_call',interface='org.a11y.atspi.DeviceEventController',member='NotifyListenersSync'" \
    "type='method_return'" "type='error'" >"$keys" 2>"$work/logs/monitor.log" &
  pids+=($!)
  # It watches once the bus has told it that it is a monitor (its name is taken away).
  for _ in $(seq 1 600); do grep -q "NameLost" "$keys" && break; sleep 0.1; done
  grep -q "NameLost" "$keys" || {
    echo "orca_test: dbus-monitor did not become a monitor of the accessibility bus:" >&2
    cat "$keys" "$work/logs/monitor.log" >&2
    exit 1
  }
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
  # Orca with its default settings; there is no braille display here. Its debug log goes
  # to a terminal of its own (script), which makes Orca write it line by line: the check
  # reads in it what Orca did as it does it. Outside a process namespace of its own, Orca
  # starts only while no other Orca of this user runs: it is started again once that one
  # has ended (five tries, each after up to a minute's wait).
  started=no
  for _ in $(seq 1 5); do
    for _ in $(seq 1 600); do
      pgrep -u "$(id -u)" -x orca >/dev/null || break
      sleep 0.1
    done
    script --quiet --flush --return \
      --command "orca --disable braille --disable braille-monitor --debug-file=/dev/stdout" \
      "$work/orca.log" </dev/null >/dev/null 2>&1 &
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
    grep -q "Another screen reader process" "$work/orca.log" || break
  done
  if [ "$started" != yes ]; then
    echo "orca_test: SKIPPED: Orca did not start (it never said \"Screen reader on\"):" >&2
    tail -20 "$work/orca.log" >&2 || true
    exit 77
  fi
  cp "$datafile" "$work/TALVO.DAT"
  # In a sanitizer build: the project's suppressions and this test's own (a screen
  # reader's keys, reader_lsan.supp), matched on the whole stack, which the system
  # libraries (built without frame pointers) give only the slow unwinder.
  if [[ ${LSAN_OPTIONS:-} == *suppressions=* ]]; then
    cat "$here/../lsan.supp" "$here/reader_lsan.supp" >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
  fi
  (cd "$work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$talvo") >"$work/talvo.log" 2>&1 &
  viewer=$!
  pids+=("$viewer")
  set +e
  /usr/bin/python3 "$here/orca_check.py" "$part" "$datafile" "$spoken" "$work/talvo.log" "$keys" \
    "$work/orca.log" "$work/logs/speech-dispatcher.log"
  status=$?
  # The viewer, ended with Ctrl+X, ends well: status 0, and in the sanitizer build no leak.
  if [ "$status" -eq 0 ]; then
    for _ in $(seq 1 1200); do running "$viewer" || break; sleep 0.1; done
    if running "$viewer"; then
      echo "orca_test: FAILED: the viewer still runs two minutes after its window went" >&2
      status=1
    else
      wait "$viewer"
      ended=$?
      if [ "$ended" -ne 0 ]; then
        echo "orca_test: FAILED: the viewer ended with status $ended after Ctrl+X" >&2
        status=1
      fi
    fi
  fi
  set -e
  if [ "$status" -ne 0 ]; then
    echo "--- what was spoken:" >&2
    cat "$spoken" >&2 || true
    echo "--- the program's output:" >&2
    cat "$work/talvo.log" >&2 || true
  fi
  # Orca's debug log is whole once Orca has ended.
  stop
  trap - EXIT
  if [ "$status" -ne 0 ]; then
    echo "--- Orca's debug log: its errors, and its end:" >&2
    grep -n -E "Traceback|Error|Exception|TIMEOUT|[Tt]imed? ?out" "$work/orca.log" | tail -n 40 >&2 || true
    tail -n 100 "$work/orca.log" >&2 || true
  fi
  exit "$status"
fi

talvo=$(realpath "${1:?usage: orca_test.sh TALVO DATAFILE [PART]}")
datafile=$(realpath "${2:?usage: orca_test.sh TALVO DATAFILE [PART]}")
part=${3:-reader}
for tool in orca speech-dispatcher dbus-run-session dbus-send Xvfb xdotool script; do
  command -v "$tool" >/dev/null || { echo "orca_test: $tool missing (see scripts/packages.txt)" >&2; exit 1; }
done
[ -x /usr/lib/speech-dispatcher-modules/sd_generic ] ||
  { echo "orca_test: speech-dispatcher's generic module is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM SPEECHD_ADDRESS
# The process namespace (with its own view of /proc), the first of these that can be
# made; the X server stays outside it, as its lock files name process ids.
own=()
for way in "" "--user --map-root-user"; do
  # shellcheck disable=SC2086
  if unshare $way --pid --fork --mount-proc --kill-child true 2>/dev/null; then
    # shellcheck disable=SC2206
    own=(unshare $way --pid --fork --mount-proc --kill-child)
    break
  fi
done
[ ${#own[@]} -gt 0 ] ||
  echo "orca_test: no process namespace can be made here: another Orca of this user is waited for" >&2
"$here/../desktop/run-under.sh" xvfb "${own[@]}" \
  dbus-run-session -- "$here/orca_test.sh" --inside "$talvo" "$datafile" "$work" "$part"
