#!/usr/bin/env python3
"""The command line of talvo and talvo-check, run as a user runs them.

Usage: cli_test.py TALVO TALVO_CHECK VERSION

--help and --version must answer without a display: the programs run with no
DISPLAY or WAYLAND_DISPLAY and with Qt told to use X, so that touching the display at
all would fail. A wrong command line gives one line on standard error and status 2.
"""
import os
import subprocess
import sys
import tempfile

talvo, check, version = sys.argv[1:4]
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
env["QT_QPA_PLATFORM"] = "xcb"

USAGE = object()  # stdout must hold the usage text
cases = [
    # program, arguments, status, stdout (text, USAGE or None for empty), error line wanted
    (talvo, ["--version"], 0, f"talvo {version}\n", None),
    (talvo, ["-v"], 0, f"talvo {version}\n", None),
    (talvo, ["--help"], 0, USAGE, None),
    (talvo, ["-h"], 0, USAGE, None),
    (talvo, ["-style", "Fusion", "--version"], 0, f"talvo {version}\n", None),
    (talvo, ["-style=Fusion", "--platform", "offscreen", "--help"], 0, USAGE, None),
    (talvo, ["--bogus"], 2, None, "--bogus"),
    (talvo, ["-x"], 2, None, "-x"),
    (talvo, ["-platform"], 2, None, "-platform"),
    (talvo, ["games.dat"], 2, None, "games.dat"),
    (talvo, ["--bogus", "--version"], 2, None, "--bogus"),
    (talvo, ["bad\x1b[2Jarg"], 2, None, "bad\\x1b[2Jarg"),
    (check, ["--version"], 0, f"talvo-check {version}\n", None),
    (check, ["--bogus"], 2, None, "--bogus"),
]

failures = []
with tempfile.TemporaryDirectory() as empty:
    for program, args, status, out, error in cases:
        name = f"{os.path.basename(program)} {' '.join(args)}"
        try:
            done = subprocess.run([program, *args], env=env, cwd=empty, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            failures.append(f"{name}: still running after 30 s (did it open a window?)")
            continue
        stdout, stderr = done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")
        if done.returncode != status:
            failures.append(f"{name}: exit {done.returncode}, not {status}; stderr {stderr!r}")
        if out is USAGE:
            for words in ("Usage:", "--help", "--version") if program == talvo else ():
                if words not in stdout:
                    failures.append(f"{name}: no {words!r} in {stdout!r}")
            if program == talvo and ("-platform" not in stdout or "Exit status" not in stdout):
                failures.append(f"{name}: the usage names neither the toolkit's options nor the exit status")
        elif out is not None and stdout != out:
            failures.append(f"{name}: stdout {stdout!r}, not {out!r}")
        elif out is None and stdout:
            failures.append(f"{name}: stdout {stdout!r}, expected none")
        if error is None:
            if stderr:
                failures.append(f"{name}: stderr {stderr!r}")
        elif stderr.count("\n") != 1 or not stderr.endswith("\n") or error not in stderr:
            failures.append(f"{name}: stderr {stderr!r} is not one line naming {error!r}")

# Qt's own options reach Qt: it names the platform or display it was given when it
# cannot use it (and fails, as there is none here).
with tempfile.TemporaryDirectory() as empty:
    for args, named in ((["-platform", "nosuchplatform"], "nosuchplatform"),
                        (["--platform", "nosuchplatform"], "nosuchplatform"),
                        (["-display", ":nosuchdisplay"], ":nosuchdisplay")):
        try:
            done = subprocess.run([talvo, *args], env=env, cwd=empty, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            failures.append(f"talvo {' '.join(args)}: still running after 30 s")
            continue
        stderr = done.stderr.decode("utf-8", "replace")
        if done.returncode == 0 or named not in stderr:
            failures.append(f"talvo {' '.join(args)}: exit {done.returncode}, Qt did not name {named!r}: {stderr!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(cases)} command lines answered as they should, without a display; -platform and -display reach Qt")
