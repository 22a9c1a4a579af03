"""The installed viewer on a data file whose reads hang after 1 MB, under openbox on its own
Xvfb: while the read hangs the main window stays on the screen, drawn; its title bar's
close button makes every window of the program go away and its connection to the X server
close (seen with ss) while the read still hangs; once
the file system lets the read end (it fails it), the program ends with status 1 and its
standard-error line. The file system is hanging_disk's, in a mount namespace of its own;
where mounting is not allowed the test is skipped (exit 77)."""

import os
import select
import signal
import subprocess
import sys
import time

import desktop
import harness
from harness import check

HANG_FROM = 1 << 20


def data_file(folder):
    """2 MB of games, in the test's scratch folder."""
    lines = []
    size = 0
    k = 0
    while size < 2 * HANG_FROM:
        line = "%-16s12/%02d/85 %-16s %2d %-16s %2d\n" % (
            f"Bowl {k % 27}", 1 + k % 28, f"Team {k % 92}", k % 60, f"Team {(k * 7 + 3) % 92}", k % 45)
        lines.append(line)
        size += len(line)
        k += 1
    path = os.path.join(folder, "games.DAT")
    with open(path, "w") as out:
        out.write("".join(lines))
    return path


class Runner:
    """hanging_disk with the viewer in it, read line by line as its states come."""

    def __init__(self, data, runtime):
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        self.proc = subprocess.Popen(
            [os.environ["TALVO_HANGING_DISK"], data, str(HANG_FROM), os.environ["TALVO_PROGRAM"]],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.pending = b""
        self.states = []
        self.err = ""

    def wait_for(self, prefix, patience=None):
        """The first state line that starts with prefix (or "skip"); a failure when the
        runner ends or the patience runs out first."""
        def found():
            line = next((l for l in self.states if l.startswith(prefix) or l.startswith("skip")), None)
            if line is None and not self.read_some(0.1) and self.proc.poll() is not None:
                raise harness.Failure(f"the runner ended (status {self.proc.returncode}) before "
                                      f"{prefix!r}; its states {self.states}")
            return line

        return harness.wait_until(f"the runner's state {prefix!r}", found, patience=patience,
                                  interval=0, seen=lambda _: f"the states {self.states}")

    def read_some(self, timeout):
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            return False
        chunk = os.read(self.proc.stdout.fileno(), 4096)
        if not chunk:
            return False
        self.pending += chunk
        *lines, self.pending = self.pending.split(b"\n")
        self.states += [line.decode() for line in lines]
        return True

    def has(self, prefix):
        while self.proc.returncode is None and self.read_some(0):
            pass
        return any(line.startswith(prefix) for line in self.states)

    def release(self):
        try:
            self.proc.stdin.write(b"release\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            pass

    def end(self):
        """Releases the file system and collects everything (the viewer's standard error)."""
        if self.proc.returncode is not None:
            return self.err
        self.release()
        try:
            out, err = self.proc.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            # A viewer that did not end (its box waiting, say) goes first, then the runner.
            started = [s for s in self.states if s.startswith("started ")]
            if started:
                try:
                    os.kill(int(started[0].split()[1]), signal.SIGKILL)
                except ProcessLookupError:
                    pass
            try:
                out, err = self.proc.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                out, err = self.proc.communicate()
        self.states += [line.decode() for line in (self.pending + out).split(b"\n") if line]
        self.pending = b""
        self.err = err.decode(errors="replace")
        return self.err


def windows_of(pid):
    """The viewer's windows the X server has mapped (xdotool finds them by _NET_WM_PID)."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                            capture_output=True, text=True)
    return [int(w) for w in result.stdout.split()]


def display_connections(pid):
    """How many of the process's sockets lead to the X server (ss: each socket's inode and
    its peer's, with their owners)."""
    rows = [line.split() for line in desktop.run(["ss", "-xpn"]).splitlines()[1:]]
    # Columns: netid state recv-q send-q local-address inode peer-address peer-inode users
    server = {r[5] for r in rows if len(r) >= 9 and "X11-unix" in r[4]}
    return sum(1 for r in rows if len(r) >= 9 and f"pid={pid}," in r[8] and r[7] in server)


def body():
    with harness.scratch("talvo-hanging-") as scratch:
        data = data_file(scratch)
        runtime = os.path.join(scratch, "runtime")
        os.mkdir(runtime, 0o700)
        runner = Runner(data, runtime)
        try:
            run(runner, scratch)
        finally:
            err = runner.end()
    status = runner.proc.returncode
    check(runner.has("exit 1"), f"the viewer ended with status 1 ({runner.states})")
    check(status == 1, f"the runner ended with the viewer's status ({status})")
    mounted = next((s for s in runner.states if s.startswith("mounted ")), "mounted ?")[8:]
    told = f"talvo: cannot read {mounted}/TALVO.DAT: Operation canceled\n"
    said = [line + "\n" for line in err.splitlines() if line.startswith("talvo")]
    check(said == [told], f"the viewer's standard error is the one line {told!r} ({err!r})")


def run(runner, scratch):
    state = runner.wait_for("mounted")
    if state.startswith("skip"):
        print(f"skipped: no FUSE file system here ({state})")
        runner.end()
        sys.exit(77)
    pid = int(runner.wait_for("started").split()[1])
    check(runner.wait_for("hung") == "hung", "the viewer's read hangs")
    main = harness.wait_until("the main window on the screen while the read hangs",
                              lambda: windows_of(pid))[0]
    # Drawn: the frame's menu bar shows its items, so the window is more than one colour.
    shot = os.path.join(scratch, "main.png")
    harness.wait_until("the main window drawn (more than two colours) while the read hangs",
                       lambda: subprocess.run(["import", "-window", str(main), shot]).returncode == 0
                       and int(desktop.run(["identify", "-format", "%k", shot])) > 2)

    check(display_connections(pid) >= 1, "the viewer holds a connection to the X server")

    desktop.click_close_button(main)
    closed_at = time.monotonic()
    harness.wait_until("the viewer's windows gone after the close button, while the read hangs",
                       lambda: not windows_of(pid), seen=lambda _: f"the windows {windows_of(pid)}")
    print(f"windows gone {time.monotonic() - closed_at:.2f} s after the click")
    harness.wait_until("the viewer's connection to the X server closed while the read hangs",
                       lambda: display_connections(pid) == 0,
                       seen=lambda _: f"{display_connections(pid)} connections")
    check(not runner.has("exit"), "the viewer waits for the hanging read to end")
    runner.release()
    runner.wait_for("exit")


if __name__ == "__main__":
    harness.run(body)
