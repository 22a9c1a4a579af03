#!/usr/bin/env python3
"""The desktop launcher chooses the folder the viewer starts in.

Usage: launcher_test.py LAUNCHER BUNDLED RECORD

LAUNCHER was written for this test with a stand-in viewer that records its current
directory and arguments into RECORD, and with BUNDLED as the bundled data folder; both
paths hold blanks, quotes and a dollar sign. The user's own TALVO.DAT is taken from
$XDG_DATA_HOME/talvo, or from ~/.local/share/talvo when XDG_DATA_HOME is unset, empty or
not an absolute path; otherwise the bundled data. A HOME that is not an absolute path
counts as unset, as the XDG rules treat such an XDG_DATA_HOME, and one that starts
with "-" is no option to cd.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import check  # noqa: E402

launcher, bundled, record = sys.argv[1:4]


def start(env, args=(), cwd=None):
    if os.path.exists(record):
        os.unlink(record)
    base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    done = subprocess.run([launcher, *args], env={**base, **env}, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        return None, [f"exit {done.returncode}: {done.stderr}"]
    with open(record, encoding="utf-8") as f:
        lines = f.read().split("\n")[:-1]
    return lines[0], lines[1:]


def main():
    with tempfile.TemporaryDirectory(prefix="launch it's \"odd\" $x ") as tmp:
        home = os.path.join(tmp, "home of 'me'")
        xdg = os.path.join(tmp, "data \"home\" $HOME")
        elsewhere = os.path.join(tmp, "elsewhere")
        for folder in (home, xdg, elsewhere, os.path.join(elsewhere, "rel", "talvo")):
            os.makedirs(folder, exist_ok=True)
        own_home = os.path.join(home, ".local", "share", "talvo")
        own_xdg = os.path.join(xdg, "talvo")
        open(os.path.join(elsewhere, "rel", "talvo", "TALVO.DAT"), "w").close()
        # Relative homes that hold a user's file, seen from where the launcher starts.
        for relative in ("rel", "-dash"):
            folder = os.path.join(elsewhere, relative, ".local", "share", "talvo")
            os.makedirs(folder, exist_ok=True)
            open(os.path.join(folder, "TALVO.DAT"), "w").close()

        def put(folder):
            os.makedirs(folder, exist_ok=True)
            open(os.path.join(folder, "TALVO.DAT"), "w").close()

        cases = [
            # what exists, environment, folder expected
            ("nothing of the user's", lambda: None, {"HOME": home}, bundled),
            ("the default folder", lambda: put(own_home), {"HOME": home}, own_home),
            ("the default folder, XDG_DATA_HOME empty", lambda: None, {"HOME": home, "XDG_DATA_HOME": ""}, own_home),
            ("XDG_DATA_HOME without a file there", lambda: None, {"HOME": home, "XDG_DATA_HOME": xdg}, bundled),
            ("XDG_DATA_HOME with the file", lambda: put(own_xdg), {"HOME": home, "XDG_DATA_HOME": xdg}, own_xdg),
            ("a relative XDG_DATA_HOME is ignored", lambda: None, {"HOME": home, "XDG_DATA_HOME": "rel"}, own_home),
            ("a relative HOME is ignored", lambda: None, {"HOME": "rel"}, bundled),
            ("a HOME starting with a dash is ignored", lambda: None, {"HOME": "-dash"}, bundled),
            ("no HOME", lambda: None, {}, bundled),
            ("an empty HOME", lambda: None, {"HOME": ""}, bundled),
            ("XDG_DATA_HOME with the file, HOME relative", lambda: None, {"HOME": "rel", "XDG_DATA_HOME": xdg},
             own_xdg),
        ]
        for name, prepare, env, expected in cases:
            prepare()
            folder, args = start(env, cwd=elsewhere)
            check(folder == expected, f"{name}: the viewer starts in {expected!r}, not {folder!r} {args}")

        os.unlink(os.path.join(own_home, "TALVO.DAT"))
        folder, _ = start({"HOME": home, "XDG_DATA_HOME": "rel"}, cwd=elsewhere)
        check(folder == bundled,
              f"a relative XDG_DATA_HOME without a default file: the bundled folder, not {folder!r}")

        args = ["-style", "a b", "it's", "$HOME", ""]
        _, got = start({"HOME": home}, args)
        check(got == args, f"the arguments {args!r} reach the viewer as they were given, not as {got!r}")
    print("the launcher chose the right folder in every case and passed the arguments on")


harness.run(main)
