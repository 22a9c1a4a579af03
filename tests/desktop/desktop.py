"""What the desktop tests share: the viewer under test with its probe (tests/probe), its
reports, and a few readings of the X server. The tests run with the tests' Python inside
run-under.sh, which has set up the display (DISPLAY or WAYLAND_DISPLAY) already.

Failures, checks and waits are the harness's (tests/support/harness.py): every wait is for
a state or an event, with the one patience of every test, and a failed wait says what it
waited for and what it saw last."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "probe"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
import probe_client  # noqa: E402
from harness import Failure, check  # noqa: E402


class Report:
    """One report of the probe (tests/probe/protocol.h), in the shapes the tests read."""

    def __init__(self, items):
        self.platform = ""
        self.frame = None
        self.client = None
        self.scroll = {}
        self.windows = []
        texts = []
        for item in items:
            if item.kind == "platform":
                self.platform = item.word("name")
            elif item.kind == "frame":
                self.frame = {"core": item.rect("core"), "widget": item.rect("at"),
                              "xid": item.num("xid")}
            elif item.kind == "client":
                self.client = {"size": item.rect("size"), "paints": item.num("paints"),
                               "texts": texts}
            elif item.kind == "drawn":
                texts.append(item.text("text"))
            elif item.kind == "bar":
                self.scroll["vertical" if item.word("side") == "v" else "horizontal"] = {
                    "pos": item.num("pos"), "first": item.num("first"), "last": item.num("last"),
                    "enabled": item.num("enabled") == 1}
            elif item.kind == "window":
                at = item.rect("at")
                self.windows.append({
                    "kind": item.word("kind"), "template": item.num("template"),
                    "title": item.text("title"), "size": at[2:], "exposed": item.num("exposed"),
                    "transient": item.word("transient"), "modal": item.num("modal"),
                    "fixed": item.num("fixed"), "frameless": item.num("frameless"),
                    "keyboardfocus": item.num("keyboardfocus"), "xid": item.num("xid"),
                    "controls": []})
            elif item.kind == "control" and self.windows:
                self.windows[-1]["controls"].append({
                    "kind": item.word("kind"), "id": item.num("id"), "text": item.text("text"),
                    "focus": item.num("focus") == 1, "default": item.num("default") == 1,
                    "global": item.rect("at")})

    def window(self, template=None, kind="dialog"):
        for w in self.windows:
            if w["kind"] == kind and (template is None or w["template"] == template):
                return w
        return None

    def texts(self):
        return self.client["texts"] if self.client else []


class Program:
    """The viewer under test (talvo-probe), started on the bundled data, driven and read
    through its probe. Its output is kept in a scratch folder (`scratch`) while it runs;
    stop() ends it and removes the folder, keeping the output for output()."""

    def __init__(self, extra_env=None):
        self.program = os.environ["TALVO_DESKTOP_PROGRAM"]
        data = os.environ["TALVO_DATA_DIR"]
        self.scratch = tempfile.mkdtemp(prefix="talvo-desktop-")
        self.kept = None
        self.probe = probe_client.Socket()
        env = dict(os.environ)
        env.update(self.probe.environment())
        # In a sanitizer build, the leaks that the display libraries leave at exit are
        # named in tests/lsan.supp; LeakSanitizer matches those names only on the whole
        # stack, which the libraries (built without frame pointers) give the slow unwinder.
        env["LSAN_OPTIONS"] = ":".join(o for o in (env.get("LSAN_OPTIONS", ""), "fast_unwind_on_malloc=0") if o)
        env.update(extra_env or {})
        self.log = open(os.path.join(self.scratch, "program.log"), "w")
        self.process = subprocess.Popen([self.program], cwd=data, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def ask(self, request, timeout=None):
        """The probe's answer to a request; None when the program has ended."""
        answer = probe_client.wait_ask(self.probe, request,
                                       lambda: self.process.poll() is None, timeout)
        if answer is not None and probe_client.errors(answer):
            raise Failure(f"the probe's answer to {request!r}: {probe_client.errors(answer)}")
        return answer

    def send(self, command):
        """A key, a text typed or the main window closed, once the program has taken
        everything before."""
        if self.ask(command) is None:
            raise Failure(f"the program ended before it took {command!r}")

    def report(self, timeout=None):
        """A fresh report; None when the program has ended."""
        answer = self.ask("report", timeout)
        return None if answer is None else Report(answer)

    def wait(self, condition, what, timeout=None):
        """The first report for which condition holds; a failure when none comes."""
        last = [None]

        def holds():
            r = self.report()
            if r is None:
                raise Failure(f"the program ended while waiting for {what}")
            last[0] = r
            try:
                return r if condition(r) else None
            except (KeyError, TypeError, IndexError):
                return None

        return harness.wait_until(what, holds, seen=lambda _: describe(last[0]), patience=timeout)

    def ended(self, timeout=None):
        """The exit status once the program has ended; None when it still runs."""
        try:
            return self.process.wait(harness.PATIENCE if timeout is None else timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.kept is None:
            self.log.close()
            self.kept = self.output()
            shutil.rmtree(self.scratch, ignore_errors=True)
        self.probe.remove()

    def output(self):
        if self.kept is not None:
            return self.kept
        with open(os.path.join(self.scratch, "program.log"), errors="replace") as f:
            return f.read()

    def check_output(self):
        """Sanitizer builds report their findings on the program's output, and exit with 1,
        the status of a normal end too: the output tells them apart."""
        out = self.output()
        check(not any(mark in out for mark in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                               "runtime error:")),
              "the program's output reports no sanitizer finding")


def describe(report):
    """A short account of a report, for a failure message."""
    if report is None:
        return "no report"
    windows = ", ".join(
        f"{w['kind']} {w.get('template')} {w.get('title')!r} exposed {w.get('exposed')} "
        f"focus on {[c['id'] for c in w['controls'] if c['focus']]}" for w in report.windows)
    return (f"the texts {report.texts()[:4]}, the client {report.client and report.client['size']}, "
            f"the frame {report.frame and report.frame['core']}, windows: {windows or 'none'}")


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kwargs).stdout


def xprop(xid):
    text = run(["xprop", "-id", str(xid)])
    props = {}
    name = None
    for line in text.splitlines():
        m = re.match(r"^([A-Z_a-z0-9]+)(\(([A-Z_0-9]+)\))?(:| =)\s*(.*)$", line)
        if m:
            name = m.group(1)
            props[name] = m.group(5)
        elif name is not None:
            props[name] += "\n" + line.strip()
    return props


def frame_extents(props):
    values = [int(v) for v in re.findall(r"\d+", props.get("_NET_FRAME_EXTENTS", ""))]
    return tuple(values) if len(values) == 4 else None   # left, right, top, bottom


def geometry(xid):
    """The window's own area on the screen: (x, y, width, height)."""
    out = run(["xwininfo", "-id", str(xid)])
    v = {}
    for name, field in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                        ("w", "Width"), ("h", "Height")):
        v[name] = int(re.search(rf"{field}:\s+(-?\d+)", out).group(1))
    return v["x"], v["y"], v["w"], v["h"]


def click_close_button(xid):
    """Clicks the close button at the right end of the window's title bar (openbox's
    theme: its layout ends in C)."""
    x, y, w, h = geometry(xid)
    left, right, top, bottom = frame_extents(xprop(xid))
    run(["xdotool", "mousemove", str(x + w + right - 1 - top // 2), str(y - top // 2)])
    run(["xdotool", "click", "1"])


def rgb_pixels(png):
    """(width, height, bytes of RGB triples) of a PNG, through ImageMagick."""
    size = run(["identify", "-format", "%w %h", png]).split()
    raw = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return int(size[0]), int(size[1]), raw


def differing_pixels(a, b):
    """How many pixels two PNGs of the same size differ in."""
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                            capture_output=True, text=True)
    if result.returncode not in (0, 1):
        raise Failure(f"compare failed: {result.stderr}")
    return int(float(result.stderr.split()[0]))
