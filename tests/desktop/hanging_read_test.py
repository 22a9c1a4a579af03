"""The installed viewer on a data file whose reads hang after 1 MB, under openbox on its own
Xvfb: while the read hangs the main window stays on the screen, drawn; its title bar's
close button makes every window of the program go away and its connection to the X server
close (seen with ss) while the read still hangs; once
the file system lets the read end (it fails it), the program ends with status 1 and its
standard-error line. The file system is hanging_disk's, in a mount namespace of its own;
where mounting is not allowed the test is skipped (exit 77)."""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import desktop
from desktop import check

HANG_FROM = 1 << 20


def data_file():
    """2 MB of games, in a file the test removes."""
    lines = []
    size = 0
    k = 0
    while size < 2 * HANG_FROM:
        line = "%-16s12/%02d/85 %-16s %2d %-16s %2d\n" % (
            f"Bowl {k % 27}", 1 + k % 28, f"Team {k % 92}", k % 60, f"Team {(k * 7 + 3) % 92}", k % 45)
        lines.append(line)
        size += len(line)
        k += 1
    out = tempfile.NamedTemporaryFile("w", prefix="talvo-hanging-", suffix=".DAT", delete=False)
    out.write("".join(lines))
    out.close()
    return out.name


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

    def wait_for(self, prefix, timeout=desktop.PATIENCE):
        """The first state line that starts with prefix (or "skip"), None past the deadline."""
        deadline = time.monotonic() + timeout
        while True:
            for line in self.states:
                if line.startswith(prefix) or line.startswith("skip"):
                    return line
            left = deadline - time.monotonic()
            if left <= 0 or not self.read_some(left):
                return None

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


def wait_until(condition, timeout):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


def body():
    data = data_file()
    runtime = tempfile.mkdtemp(prefix="talvo-hanging-runtime-")  # mode 700
    runner = Runner(data, runtime)
    try:
        run(runner, runtime)
    finally:
        err = runner.end()
        os.unlink(data)
        shutil.rmtree(runtime, ignore_errors=True)
    status = runner.proc.returncode
    check(runner.has("exit 1"), f"the viewer ended with status 1 ({runner.states})")
    check(status == 1, f"the runner ended with the viewer's status ({status})")
    mounted = next((s for s in runner.states if s.startswith("mounted ")), "mounted ?")[8:]
    told = f"talvo: cannot read {mounted}/TALVO.DAT: Operation canceled\n"
    said = [line + "\n" for line in err.splitlines() if line.startswith("talvo")]
    check(said == [told], f"the viewer's standard error is the one line {told!r} ({err!r})")


def run(runner, scratch):
    state = runner.wait_for("mounted")
    if state is None or state.startswith("skip"):
        print(f"skipped: no FUSE file system here ({state})")
        runner.end()
        sys.exit(77)
    pid = int(runner.wait_for("started").split()[1])
    if not check(runner.wait_for("hung", 120) == "hung", "the viewer's read hangs"):
        return
    main = wait_until(lambda: windows_of(pid), desktop.PATIENCE)
    if not check(main, "the main window is on the screen while the read hangs"):
        return
    main = main[0]
    # Drawn: the frame's menu bar shows its items, so the window is more than one colour.
    shot = os.path.join(scratch, "main.png")
    drawn = wait_until(lambda: subprocess.run(["import", "-window", str(main), shot]).returncode == 0
                       and int(desktop.run(["identify", "-format", "%k", shot])) > 2, desktop.PATIENCE)
    check(drawn, "the main window is drawn while the read hangs")

    check(display_connections(pid) >= 1, "the viewer holds a connection to the X server")

    desktop.click_close_button(main)
    closed_at = time.monotonic()
    gone = wait_until(lambda: not windows_of(pid), desktop.PATIENCE)
    check(gone, "the close button makes the viewer's windows go while the read hangs")
    if gone:
        print(f"windows gone {time.monotonic() - closed_at:.2f} s after the click")
    check(wait_until(lambda: display_connections(pid) == 0, desktop.PATIENCE),
          "and its connection to the X server closes while the read hangs")
    check(not runner.has("exit"), "the viewer waits for the hanging read to end")
    runner.release()
    check(runner.wait_for("exit") is not None, "the viewer ends once the read ends")


if __name__ == "__main__":
    desktop.main(body)
