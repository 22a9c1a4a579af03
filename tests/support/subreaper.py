#!/usr/bin/python3
"""Runs a command and makes sure that nothing it started outlives it.

    subreaper.py [--grace SECONDS] [--what NAME] -- CMD...

The helper makes itself the child subreaper of CMD (prctl PR_SET_CHILD_SUBREAPER): every
process that CMD starts and that loses its parent (a daemon that forks into the
background, a server whose starter has ended) becomes the helper's child instead of
init's, so the helper still knows it. When CMD has ended, the processes it started have
GRACE seconds (default 15) to end by themselves; any still running after that are named
on standard error, sent SIGTERM, then SIGKILL, and the helper exits with 1 (with CMD's
own status when that already was a failure other than 77, a skip). Otherwise it exits
with CMD's status. SIGTERM, SIGINT and SIGHUP given to the helper are passed on to CMD.

The child sees TALVO_SUBREAPER_PID, the helper's process id: a script that runs itself
under the helper tells from it that it already does."""

import ctypes
import os
import signal
import sys
import time

import harness

PR_SET_CHILD_SUBREAPER = 36


def usage():
    print("usage: subreaper.py [--grace SECONDS] [--what NAME] -- CMD...", file=sys.stderr)
    sys.exit(2)


def parse(argv):
    grace, what = 15.0, None
    i = 0
    while i < len(argv) and argv[i] != "--":
        if argv[i] == "--grace" and i + 1 < len(argv):
            grace = float(argv[i + 1])
        elif argv[i] == "--what" and i + 1 < len(argv):
            what = argv[i + 1]
        else:
            usage()
        i += 2
    command = argv[i + 1:]
    if not command:
        usage()
    return grace, what or os.path.basename(command[0]), command


def descendants(root):
    """The processes below root, from /proc: {pid: command line}."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name is in parentheses and may hold blanks and parentheses itself.
        fields = stat[stat.rfind(")") + 2:].split()
        if fields[0] == "Z":
            continue   # ended, only not yet reaped
        parents[int(entry)] = int(fields[1])
    below, frontier = set(), {root}
    while frontier:
        frontier = {pid for pid, parent in parents.items() if parent in frontier} - below
        below |= frontier
    named = {}
    for pid in sorted(below):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                line = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        named[pid] = line or "?"
    return named


def reap():
    """Collects every child that has ended; the wait statuses by pid."""
    ended = {}
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            break
        if pid == 0:
            break
        ended[pid] = status
    return ended


def gone_within(me, seconds, what=None):
    """Reaps what ends until nothing is left below me or `seconds` have passed; what is
    still left then. With `what`, says after two seconds what it waits for."""
    started = time.monotonic()
    left = {}

    def none_left():
        nonlocal what
        reap()
        left.clear()
        left.update(descendants(me))
        if left and what and time.monotonic() - started > 2:
            print(f"subreaper: {what} has ended; waiting up to {seconds:g} s for what it started: "
                  + ", ".join(f"{pid} {line[:60]}" for pid, line in left.items()), file=sys.stderr)
            what = None
        return not left

    try:
        harness.wait_until("the processes started to end", none_left, patience=seconds, interval=0.05)
    except harness.Failure:
        pass   # the caller names what is left
    reap()
    return left


def main():
    grace, what, command = parse(sys.argv[1:])
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print(f"subreaper: prctl: {os.strerror(ctypes.get_errno())}", file=sys.stderr)
        sys.exit(2)
    me = os.getpid()
    env = dict(os.environ, TALVO_SUBREAPER_PID=str(me))
    try:
        child = os.fork()
    except OSError as e:
        print(f"subreaper: fork: {e}", file=sys.stderr)
        sys.exit(2)
    if child == 0:
        try:
            os.execvpe(command[0], command, env)
        except OSError as e:
            print(f"subreaper: {command[0]}: {e.strerror}", file=sys.stderr)
            os._exit(127)

    def pass_on(signum, _frame):
        try:
            os.kill(child, signum)
        except ProcessLookupError:
            pass

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, pass_on)

    status = None
    while status is None:
        try:
            pid, wstatus = os.waitpid(-1, 0)
        except InterruptedError:
            continue
        if pid == child:
            status = os.waitstatus_to_exitcode(wstatus)
    if status < 0:
        status = 128 - status   # killed by a signal: the shell's way of saying so

    # What CMD started has a while to end by itself: a server told to stop may take time
    # on a loaded machine.
    left = gone_within(me, grace, what)
    if not left:
        sys.exit(status)

    print(f"subreaper: {len(left)} process(es) started by {what} still ran {grace:g} s after "
          "it ended; stopping them:", file=sys.stderr)
    for pid, line in left.items():
        print(f"subreaper:   pid {pid}: {line}", file=sys.stderr)
    for signum, wait in ((signal.SIGTERM, 5.0), (signal.SIGKILL, 5.0)):
        for pid in left:
            try:
                os.kill(pid, signum)
            except ProcessLookupError:
                pass
        left = gone_within(me, wait)
        if not left:
            break
    reap()
    if left:
        print(f"subreaper: still running after SIGKILL: {sorted(left)}", file=sys.stderr)
    sys.exit(status if status not in (0, 77) else 1)


if __name__ == "__main__":
    main()
