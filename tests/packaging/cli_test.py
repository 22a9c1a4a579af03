#!/usr/bin/env python3
"""The command line of talvo and talvo-check, run as a user runs them.

Usage: cli_test.py TALVO TALVO_CHECK VERSION DATA_FILE

--help and --version must answer without a display: the programs run with no
DISPLAY or WAYLAND_DISPLAY and with Qt told to use X, so that touching the display at
all would fail. A wrong command line gives one line on standard error and status 2; an
output that cannot be written (/dev/full) one line with the reason, and the status the
manual page gives (talvo 1, talvo-check 2). talvo-check reads standard input for "-".
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import check  # noqa: E402

talvo, talvo_check, version, data = sys.argv[1:5]
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
env["QT_QPA_PLATFORM"] = "xcb"

USAGE = object()  # stdout must hold the usage text
VERSION = object()  # stdout must be the version text: name and version, copyright, licence
cases = [
    # program, arguments, status, stdout (text, USAGE, VERSION or None for empty), error line wanted
    (talvo, ["--version"], 0, VERSION, None),
    (talvo, ["-v"], 0, VERSION, None),
    (talvo, ["--help"], 0, USAGE, None),
    (talvo, ["-h"], 0, USAGE, None),
    (talvo, ["-style", "Fusion", "--version"], 0, VERSION, None),
    (talvo, ["-style=Fusion", "--platform", "offscreen", "--help"], 0, USAGE, None),
    (talvo, ["-name", "bowls", "-title", "Bowls", "--help"], 0, USAGE, None),
    (talvo, ["--bogus"], 2, None, "--bogus"),
    (talvo, ["-x"], 2, None, "-x"),
    (talvo, ["-platform"], 2, None, "-platform"),
    (talvo, ["-name"], 2, None, "-name"),
    (talvo, ["games.dat"], 2, None, "games.dat"),
    (talvo, ["--bogus", "--version"], 2, None, "--bogus"),
    (talvo, ["bad\x1b[2Jarg"], 2, None, "bad\\x1b[2Jarg"),
    # After "--" comes no option, and the viewer takes no file.
    (talvo, ["--", "games.dat"], 2, None, "games.dat"),
    (talvo, ["--", "--help"], 2, None, "--help"),
    (talvo, ["-style", "Fusion", "--", "--"], 2, None, "--"),
    (talvo_check, ["--version"], 0, VERSION, None),
    (talvo_check, ["--bogus"], 2, None, "--bogus"),
]


def answer(name, argv, **kwargs):
    """The program's run, ended within 30 s (it must not open a window)."""
    try:
        return subprocess.run(argv, env=env, capture_output=True, timeout=30, **kwargs)
    except subprocess.TimeoutExpired:
        raise harness.Failure(f"{name}: still running after 30 s (did it open a window?)")


def main():
    with tempfile.TemporaryDirectory() as empty:
        for program, args, status, out, error in cases:
            name = f"{os.path.basename(program)} {' '.join(args)}"
            done = answer(name, [program, *args], cwd=empty)
            stdout, stderr = done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")
            check(done.returncode == status, f"{name}: exit {status}, not {done.returncode}; stderr {stderr!r}")
            if out is VERSION:
                lines = stdout.splitlines()
                check(lines[:1] == [f"{os.path.basename(program)} {version}"] and len(lines) >= 3
                      and lines[1].startswith("Copyright 2026 ") and lines[2] == "Licence: MIT",
                      f"{name}: the version text {stdout!r} has the version, copyright and licence lines")
            elif out is USAGE:
                for words in ("Usage:", "--help", "--version") if program == talvo else ():
                    check(words in stdout, f"{name}: {words!r} in {stdout!r}")
                check(program != talvo or ("-platform" in stdout and "Exit status" in stdout),
                      f"{name}: the usage names the toolkit's options and the exit status")
            elif out is None:
                check(not stdout, f"{name}: nothing on standard output, not {stdout!r}")
            else:
                check(stdout == out, f"{name}: standard output {out!r}, not {stdout!r}")
            check(stderr == "" if error is None else
                  stderr.count("\n") == 1 and stderr.endswith("\n") and error in stderr,
                  f"{name}: standard error is {'empty' if error is None else f'one line naming {error!r}'}, "
                  f"not {stderr!r}")

    # Qt's own options reach Qt: it names the platform or display it was given when it
    # cannot use it (and fails, as there is none here). "--" at the end is no argument of
    # the viewer's: the command line still goes on to Qt.
    with tempfile.TemporaryDirectory() as empty:
        for args, named in ((["-platform", "nosuchplatform"], "nosuchplatform"),
                            (["--platform", "nosuchplatform"], "nosuchplatform"),
                            (["-platform", "nosuchplatform", "--"], "nosuchplatform"),
                            (["-display", ":nosuchdisplay"], ":nosuchdisplay")):
            name = f"talvo {' '.join(args)}"
            done = answer(name, [talvo, *args], cwd=empty)
            stderr = done.stderr.decode("utf-8", "replace")
            check(done.returncode != 0 and named in stderr,
                  f"{name}: Qt names {named!r} and fails (exit {done.returncode}): {stderr!r}")
            check("talvo --help" not in stderr, f"{name}: not refused by the viewer: {stderr!r}")

    # Standard output that cannot be written: one line naming the reason on standard error.
    for program, args, status in ((talvo, ["--help"], 1), (talvo, ["--version"], 1),
                                  (talvo_check, ["--help"], 2), (talvo_check, ["--version"], 2),
                                  (talvo_check, ["--csv", data], 2), (talvo_check, ["--json", data], 2),
                                  (talvo_check, ["--dump", data], 2), (talvo_check, [data], 2)):
        name = f"{os.path.basename(program)} {' '.join(args)} >/dev/full"
        with open("/dev/full", "w") as full:
            done = subprocess.run([program, *args], env=env, stdout=full, stderr=subprocess.PIPE, timeout=30)
        stderr = done.stderr.decode("utf-8", "replace")
        check(done.returncode == status, f"{name}: exit {status}, not {done.returncode}")
        check(stderr.count("\n") == 1 and "No space left on device" in stderr,
              f"{name}: standard error is one line with the reason, not {stderr!r}")

    # "-": standard input, through a pipe and from a file, read as the same file by its name
    # would be (messages name it "(standard input)").
    with open(data, "rb") as f:
        games = f.read()
    sample = b"Rose            1/1/1989 USC              14 Michigan         22\n" + games
    with tempfile.TemporaryDirectory() as scratch:
        named = os.path.join(scratch, "games.txt")
        with open(named, "wb") as f:
            f.write(sample)
        for args in (["--csv"], ["--json"], ["--dump"], []):
            by_name = subprocess.run([talvo_check, *args, named], env=env, capture_output=True, timeout=30)
            piped = subprocess.run([talvo_check, *args, "-"], env=env, input=sample, capture_output=True, timeout=30)
            with open(named, "rb") as f:
                redirected = subprocess.run([talvo_check, *args, "-"], env=env, stdin=f, capture_output=True, timeout=30)
            want = by_name.stdout.replace(named.encode(), b"(standard input)")
            for how, done in (("a pipe", piped), ("a file", redirected)):
                check(done.returncode == by_name.returncode and done.stdout == want,
                      f"talvo-check {' '.join(args)} - from {how} answers as by the file's name: exit "
                      f"{done.returncode} (by name {by_name.returncode}), output {done.stdout[:200]!r}")
        check(b"(standard input):1: skipped" in piped.stdout,
              f"talvo-check - names the first line as (standard input):1: {piped.stdout[:200]!r}")
        # --from-csv - : the CSV that --csv writes, read back from a pipe as from its file.
        csv = subprocess.run([talvo_check, "--csv", data], env=env, capture_output=True, timeout=30).stdout
        csv_file = os.path.join(scratch, "games.csv")
        with open(csv_file, "wb") as f:
            f.write(csv)
        with open("/dev/full", "w") as full:
            done = subprocess.run([talvo_check, "--from-csv", csv_file], env=env, stdout=full, stderr=subprocess.PIPE,
                                  timeout=30)
        check(done.returncode == 2 and b"No space left on device" in done.stderr,
              f"talvo-check --from-csv >/dev/full: exit 2 with the reason, not {done.returncode}, {done.stderr!r}")
        by_name = subprocess.run([talvo_check, "--from-csv", csv_file], env=env, capture_output=True, timeout=30)
        piped = subprocess.run([talvo_check, "--from-csv", "-"], env=env, input=csv, capture_output=True, timeout=30)
        check(by_name.returncode == 0 and piped.returncode == 0 and piped.stdout == by_name.stdout and piped.stdout,
              f"talvo-check --from-csv - from a pipe writes what it writes from the file: exit {piped.returncode} "
              f"(by name {by_name.returncode}), {len(piped.stdout)} bytes, not {len(by_name.stdout)}")
        done = subprocess.run([talvo_check, "-"], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        check(done.returncode == 0 and done.stdout == b"(standard input): 0 games, 0 bowls, 0 teams, 0 seasons\n",
              f"talvo-check - from an empty input: exit 0 and no games, not {done.returncode}, {done.stdout!r}")
    print(f"{len(cases)} command lines answered as they should, without a display; -platform and -display "
          "reach Qt; write errors reported; talvo-check - reads standard input")


harness.run(main)
