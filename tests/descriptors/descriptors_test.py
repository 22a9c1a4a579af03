"""The viewer and talvo-check started with standard input, output or error closed, in
every combination, as some launchers and service managers start programs. Each program
must find its descriptors 0 to 2 open on /dev/null where they were closed, and on what it
was given where they were not, before it opens anything: otherwise the X connection, a
data file or a temporary file gets the number, and a message meant for standard error is
written into it.

Usage:
  descriptors_test.py viewer-window   the viewer on the bundled data shows its window
                                      and ends with 0 after Ctrl+X (under openbox)
  descriptors_test.py viewer-box      the viewer without a data file shows its box and
                                      ends with 1 after Enter (under openbox)
  descriptors_test.py talvo-check     talvo-check's modes and the viewer's --help, without
                                      a display

The viewer runs are each made with and without XDG_RUNTIME_DIR (Qt warns on standard
error when it is not set). TALVO_PROGRAM, TALVO_CHECK and TALVO_DATA name the viewer,
talvo-check and the bundled data file."""

import itertools
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402

COMBINATIONS = [c for n in (1, 2, 3) for c in itertools.combinations((0, 1, 2), n)]
NAMES = {0: "stdin", 1: "stdout", 2: "stderr"}


def shell_form(closed):
    """The combination as a shell would write it, for the test's output."""
    return " ".join({0: "<&-", 1: ">&-", 2: "2>&-"}[fd] for fd in closed)


def launch(argv, closed, folder, env, stdin=None):
    """The program started in folder with the descriptors in closed closed, as a shell's
    `<&- >&- 2>&-` leaves them; the others on files of folder's own (standard input on
    stdin when given, a pipe say)."""
    paths = [os.path.join(folder, NAMES[fd]) for fd in (0, 1, 2)]
    with open(paths[0], "ab"):
        pass
    streams = [stdin or open(paths[0], "rb"), open(paths[1], "wb"), open(paths[2], "wb")]

    def close_them():
        for fd in closed:
            os.close(fd)

    try:
        return subprocess.Popen(argv, cwd=folder, env=env, stdin=streams[0], stdout=streams[1],
                                stderr=streams[2], preexec_fn=close_them)
    finally:
        for s in streams[1:] + ([] if stdin else streams[:1]):
            s.close()


def descriptors(pid):
    """What the process's descriptors 0, 1 and 2 lead to, as /proc shows them."""
    out = []
    for fd in (0, 1, 2):
        try:
            out.append(os.readlink(f"/proc/{pid}/fd/{fd}"))
        except FileNotFoundError:
            out.append("closed")
    return out


def check_descriptors(pid, closed, folder, stdin_target=None):
    """0-2 on /dev/null where closed, on their own files (or stdin_target) elsewhere."""
    want = ["/dev/null" if fd in closed else os.path.realpath(os.path.join(folder, NAMES[fd]))
            for fd in (0, 1, 2)]
    if stdin_target is not None and 0 not in closed:
        want[0] = stdin_target
    seen = descriptors(pid)
    harness.check(seen == want, f"descriptors 0-2 lead to {want}, not {seen}")


def read(folder, fd):
    with open(os.path.join(folder, NAMES[fd]), "rb") as f:
        return f.read().decode("utf-8", "replace")


def ended(proc):
    return proc.poll() is not None


def stop(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait()


# ------------------------------------------------------------------ the viewer

def xdotool(*args):
    return subprocess.run(["xdotool", *[str(a) for a in args]], capture_output=True,
                          text=True).stdout


def windows(pid):
    """The process's windows on the screen: (main windows, boxes). A box is transient
    for the main window."""
    mains, boxes = [], []
    for xid in xdotool("search", "--onlyvisible", "--pid", pid).split():
        props = subprocess.run(["xprop", "-id", xid, "WM_TRANSIENT_FOR"], capture_output=True,
                               text=True).stdout
        (boxes if "window id" in props else mains).append(int(xid))
    return mains, boxes


def viewer_run(closed, with_data, runtime):
    program, data = os.environ["TALVO_PROGRAM"], os.environ["TALVO_DATA"]
    with harness.scratch("talvo-descriptors-") as folder:
        if with_data:
            shutil.copy(data, os.path.join(folder, "TALVO.DAT"))
        env = dict(os.environ, TMPDIR=folder)  # where Qt makes a runtime folder without one
        if runtime:
            env["XDG_RUNTIME_DIR"] = runtime
        else:
            env.pop("XDG_RUNTIME_DIR", None)
        proc = launch([program], closed, folder, env)
        try:
            what = "the main window" if with_data else "the box"
            shown = harness.wait_until(
                f"{what} on the screen, or the viewer's end",
                lambda: ended(proc) or (windows(proc.pid)[1] if not with_data else
                                        windows(proc.pid)[0]),
                seen=lambda v: f"ended with {proc.returncode}" if v is True else f"{v}")
            harness.check(not ended(proc), f"the viewer shows {what} before it ends "
                                           f"(it ended with {proc.returncode})")
            check_descriptors(proc.pid, closed, folder)
            mains, boxes = windows(proc.pid)
            if with_data:
                harness.check(not boxes, f"no box over the main window ({boxes})")
            # Ended as a user ends it: Ctrl+X in the main window, Enter in the box.
            target = shown[0]
            xdotool("windowactivate", "--sync", target)
            harness.wait_until("the window active", lambda: xdotool("getactivewindow").split() ==
                               [str(target)], seen=lambda v: xdotool("getactivewindow").strip())
            xdotool("key", "--clearmodifiers", "ctrl+x" if with_data else "Return")
            harness.wait_until("the viewer's end", lambda: ended(proc))
            status = 0 if with_data else 1
            harness.check(proc.returncode == status,
                          f"the viewer ends with {status}, not {proc.returncode}")
        finally:
            stop(proc)
        if 1 not in closed:
            harness.check(read(folder, 1) == "", f"nothing on standard output: {read(folder, 1)!r}")
        if 2 not in closed:
            told = f"talvo: cannot read {os.path.realpath(folder)}/TALVO.DAT: No such file or directory\n"
            err = read(folder, 2)
            harness.check((told in err) != with_data, f"standard error {err!r} "
                          f"{'does not hold' if with_data else 'holds'} {told!r}")


def viewer(with_data):
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    harness.check(runtime, "run-under.sh gives the test a runtime folder")
    for closed in COMBINATIONS:
        for with_runtime in (True, False):
            harness.step(f"talvo {shell_form(closed)} "
                         f"{'with' if with_runtime else 'without'} XDG_RUNTIME_DIR, "
                         f"{'on the bundled data' if with_data else 'without a data file'}")
            viewer_run(closed, with_data, runtime if with_runtime else None)


# ------------------------------------------------------------------ talvo-check

GOOD = b"Rose            01/01/88 Iowa             21 Auburn           17\n"
BAD = b"Rose            13-01-88 Iowa             21 Auburn           17\n"


def check_run(argv, closed, folder, stdin=None):
    """talvo-check run to its end: its status, standard output and standard error (None
    for a closed one)."""
    proc = launch([os.environ["TALVO_CHECK"], *argv], closed, folder, dict(os.environ), stdin)
    try:
        harness.wait_until(f"talvo-check {' '.join(argv)}'s end", lambda: ended(proc))
    finally:
        stop(proc)
    return (proc.returncode, None if 1 in closed else read(folder, 1),
            None if 2 in closed else read(folder, 2))


def waiting_on_standard_input(pid):
    """The process is in a read of descriptor 0 (read is system call 0 on x86-64)."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return False
    return fields[:2] == ["0", "0x0"]


WRITE_FAILED = "talvo-check: cannot write the output: Bad file descriptor\n"


def help_run(closed):
    """The viewer's --help, which needs no display: on a closed output it fails, saying so."""
    with harness.scratch("talvo-descriptors-") as folder:
        proc = launch([os.environ["TALVO_PROGRAM"], "--help"], closed, folder, dict(os.environ))
        try:
            harness.wait_until("talvo --help's end", lambda: ended(proc))
        finally:
            stop(proc)
        out = None if 1 in closed else read(folder, 1)
        err = None if 2 in closed else read(folder, 2)
    if 1 in closed:
        told = "talvo: cannot write to standard output: Bad file descriptor\n"
        harness.check(proc.returncode == 1 and err in (None, told),
                      f"talvo --help to a closed output: status 1 and {told!r}, not {proc.returncode}, {err!r}")
    else:
        harness.check(proc.returncode == 0 and out.startswith("Usage: talvo") and err in (None, ""),
                      f"talvo --help: status 0 and its text, not {proc.returncode}, {out[:40]!r}, {err!r}")


def talvo_check():
    for closed in COMBINATIONS:
        if os.environ.get("TALVO_PROGRAM"):
            harness.step(f"talvo --help {shell_form(closed)}")
            help_run(closed)
        harness.step(f"talvo-check {shell_form(closed)}")
        with harness.scratch("talvo-descriptors-") as folder:
            with open(os.path.join(folder, "TALVO.DAT"), "wb") as f:
                f.write(GOOD + BAD)
            report = "TALVO.DAT:2: skipped: the date in columns 17-24"

            # The report goes to standard output; a closed one fails it, as a full disk
            # would, rather than taking /dev/null's silence for success.
            status, out, err = check_run(["TALVO.DAT"], closed, folder)
            if 1 in closed:
                harness.check(status == 2, f"the check's report to a closed output ends with 2, not {status}")
                harness.check(err in (None, WRITE_FAILED), f"standard error says why: {err!r}")
            else:
                harness.check(status == 1, f"the check ends with 1, not {status} ({out!r}, {err!r})")
                harness.check(out.startswith(report), f"the report on standard output: {out!r}")
                harness.check(err in (None, ""), f"nothing on standard error: {err!r}")
            with open(os.path.join(folder, "TALVO.DAT"), "rb") as f:
                harness.check(f.read() == GOOD + BAD, "the data file is as it was")

            # "-" reads standard input, and a closed one is not read as an empty file.
            status, out, err = check_run(["-"], closed, folder)
            if 0 in closed:
                harness.check(status == 2, f"a closed standard input ends with 2, not {status}")
                harness.check(err in (None, "talvo-check: cannot read standard input: Bad file descriptor\n"),
                              f"standard error says standard input is closed: {err!r}")
                harness.check(out in (None, ""), f"nothing on standard output: {out!r}")
            elif 1 in closed:
                harness.check(status == 2 and err in (None, WRITE_FAILED),
                              f"an empty standard input, its summary to a closed output: {status}, {err!r}")
            else:
                harness.check(status == 0 and out == "(standard input): 0 games, 0 bowls, 0 teams, 0 seasons\n",
                              f"an empty standard input: {status}, {out!r}, {err!r}")

            # --output: the data file whole, and nothing else in it.
            with open(os.path.join(folder, "games.csv"), "wb") as f:
                f.write(b"season,date,bowl,winner,winner_score,loser,loser_score,played\n"
                        b"1987,1988-01-01,Rose,Iowa,21,Auburn,17,yes\n")
            status, out, err = check_run(["--from-csv", "games.csv", "--output", "NEW.DAT"], closed, folder)
            harness.check(status == 0, f"the import ends with 0, not {status} ({err!r})")
            with open(os.path.join(folder, "NEW.DAT"), "rb") as f:
                harness.check(f.read() == GOOD, "the data file written holds its game and nothing else")
            harness.check(out in (None, "") and err in (None, ""), f"nothing printed: {out!r}, {err!r}")

            # While it reads standard input, its descriptors are there to be seen.
            if 0 not in closed:
                r, w = os.pipe()
                try:
                    with os.fdopen(r, "rb") as reading:
                        proc = launch([os.environ["TALVO_CHECK"], "-"], closed, folder, dict(os.environ),
                                      stdin=reading)
                    try:
                        harness.wait_until("talvo-check reading standard input",
                                           lambda: ended(proc) or waiting_on_standard_input(proc.pid))
                        harness.check(not ended(proc), f"talvo-check waits for its input ({proc.returncode})")
                        check_descriptors(proc.pid, closed, folder,
                                          stdin_target=os.readlink(f"/proc/self/fd/{w}"))
                        os.write(w, GOOD)
                        os.close(w)
                        w = None
                        harness.wait_until("talvo-check's end", lambda: ended(proc))
                        status = 2 if 1 in closed else 0  # the summary to a closed output fails
                        harness.check(proc.returncode == status,
                                      f"one good game gives {status}, not {proc.returncode}")
                    finally:
                        stop(proc)
                finally:
                    if w is not None:
                        os.close(w)


def main(case):
    cases = {"viewer-window": lambda: viewer(True), "viewer-box": lambda: viewer(False),
             "talvo-check": talvo_check}
    harness.check(case in cases, f"the case is one of {sorted(cases)}, not {case!r}")
    cases[case]()


if __name__ == "__main__":
    harness.run(main, sys.argv[1] if len(sys.argv) > 1 else "")
