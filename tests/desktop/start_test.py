"""The viewer's start as the X server shows it, under Xvfb alone or under openbox: an X
client of the test's own records the viewer's windows as the server creates, configures,
reparents and maps them, reads their pixels and the pointer's image, and types with
XTest, as a user would.

On the bundled data:
- the main window is mapped once, at its placed geometry (500 x 370, its lower-left
  corner 80, 100 from the screen's), never first at another size; under openbox the frame
  openbox puts around it is mapped once and not moved or resized after;
- the keyboard focus reaches it once it is mapped, so the first keys typed work: Ctrl+Y
  opens the Year dialog, Escape closes it, Ctrl+X ends the viewer with status 0.

On a file whose read is held (hanging_disk --hold), while the load waits:
- the main window is on the screen with its menu bar and both scroll bars drawn, the
  client black, the wait pointer over it; once the read goes on, the title screen is
  drawn and the arrow is back, and the viewer ends with status 0 on Ctrl+X.
Where mounting the held disk is not allowed that half is skipped, with a note.

start_test.py, run by run-under.sh xvfb|openbox; TALVO_PROGRAM, TALVO_DATA_DIR and
TALVO_HANGING_DISK name the viewer, the bundled data and the held disk."""

import os
import select
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import Failure, check, step, wait_until  # noqa: E402

from Xlib import X, XK, display, error  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

YEAR_DIALOG = "Display Bowl Games for a Single Year"
PLACED = (80, 100, 500, 370)   # lower-left corner from the screen's, width, height
HOLD_FROM = 1 << 20            # the held disk answers the first megabyte, then holds


class Screen:
    """The test's own connection to the X server, recording what happens to the windows
    on the root window (created, configured, reparented, mapped, unmapped) from the
    moment it is made, in the server's order."""

    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.height = self.d.screen().height_in_pixels
        self.d.xfixes_query_version()   # the pointer's image
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()
        self.events = []   # (kind, window id, geometry or parent id)

    def pump(self):
        names = {X.CreateNotify: "create", X.ConfigureNotify: "configure", X.MapNotify: "map",
                 X.UnmapNotify: "unmap", X.ReparentNotify: "reparent", X.DestroyNotify: "destroy"}
        while self.d.pending_events():
            e = self.d.next_event()
            kind = names.get(e.type)
            if kind is None:
                continue
            detail = None
            if kind in ("create", "configure"):
                detail = (e.x, e.y, e.width, e.height)
            elif kind == "reparent":
                detail = e.parent.id
            self.events.append((kind, e.window.id, detail))

    def of(self, wid, kind):
        self.pump()
        return [detail for k, w, detail in self.events if w == wid and k == kind]

    def window(self, wid):
        return self.d.create_resource_object("window", wid)

    def name(self, wid):
        try:
            return self.window(wid).get_wm_name()
        except error.XError:
            return None   # gone

    def viewable(self, wid):
        try:
            return self.window(wid).get_attributes().map_state == X.IsViewable
        except error.XError:
            return False

    def shown_named(self, title):
        """The viewable window of that title that a client made, or None."""
        self.pump()
        for kind, wid, _ in self.events:
            if kind == "create" and self.name(wid) == title and self.viewable(wid):
                return wid
        return None

    def outer(self, wid):
        """The window on the root that shows wid: itself, or the frame the window manager
        has reparented it into."""
        parents = self.of(wid, "reparent")
        return parents[-1] if parents else wid

    def on_root(self, wid):
        """Where the window is on the screen: x, y from the top left, width, height."""
        g = self.window(wid).get_geometry()
        at = self.root.translate_coords(self.window(wid), 0, 0)
        return (at.x, at.y, g.width, g.height)

    def focus_in(self, wid):
        """Whether the keyboard focus is on the window or inside it."""
        focus = self.d.get_input_focus().focus
        while isinstance(focus, type(self.root)) and focus.id != self.root.id:
            if focus.id == wid:
                return True
            focus = focus.query_tree().parent
        return False

    def keys(self, *names):
        """Presses the keys in order, then releases them in reverse (a chord such as
        Control_L y), through XTest."""
        codes = [self.d.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def point_at(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()

    def pointer(self):
        """What the pointer looks like where it is: size, hot spot and pixels."""
        c = self.d.xfixes_get_cursor_image(self.root)
        return (c.width, c.height, c.xhot, c.yhot, tuple(c.cursor_image))

    def pixels(self, wid):
        g = self.window(wid).get_geometry()
        image = self.window(wid).get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF)
        return Pixels(g.width, g.height, image.data)


class Pixels:
    """A window's pixels as the server holds them (32 bits a pixel, blue first)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def at(self, x, y):
        o = 4 * (y * self.width + x)
        return (self.data[o + 2], self.data[o + 1], self.data[o])

    def black(self, x, y):
        return max(self.at(x, y)) < 24

    def share_lit(self, xs, ys):
        """The share of the pixels of the area that are not black, and how many colours."""
        seen = [self.at(x, y) for y in ys for x in xs]
        lit = sum(1 for p in seen if max(p) >= 24)
        return (lit / len(seen) if seen else 0.0), len(set(seen))

    def layout(self):
        """The black client and the drawn bands around it: from the middle, the black
        area's edges, and what lies above (the menu bar), right (the vertical scroll bar)
        and below it (the horizontal one)."""
        w, h = self.width, self.height
        cx, cy = w // 2, h // 2
        if not self.black(cx, cy):
            return {"drawn": False, "why": f"the middle is {self.at(cx, cy)}, not black"}
        top = cy
        while top > 0 and self.black(cx, top - 1):
            top -= 1
        bottom = cy
        while bottom < h and self.black(cx, bottom):
            bottom += 1
        left = cx
        while left > 0 and self.black(left - 1, cy):
            left -= 1
        right = cx
        while right < w and self.black(right, cy):
            right += 1
        step_x, step_y = range(left, right, 3), range(top, bottom, 3)
        client_lit, _ = self.share_lit(step_x, step_y)
        menu = self.share_lit(range(0, w, 2), range(0, top))
        vertical = self.share_lit(range(right, w), range(top, bottom, 2))
        horizontal = self.share_lit(range(0, right, 2), range(bottom, h))
        found = {"client": (left, top, right - left, bottom - top), "client lit": client_lit,
                 "menu bar (lit, colours)": menu, "vertical bar": vertical,
                 "horizontal bar": horizontal}
        found["drawn"] = (left == 0 and top >= 10 and w - right >= 8 and h - bottom >= 8
                          and client_lit == 0 and menu[0] > 0.5 and menu[1] >= 3
                          and vertical[0] > 0.5 and horizontal[0] > 0.5)
        return found

    def light_in(self, area):
        """How many pixels of the area are light grey to white (the title's text)."""
        x0, y0, w, h = area
        return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                   if min(self.at(x, y)) >= 128)


def viewer_environment():
    env = dict(os.environ)
    # In a sanitizer build the display libraries' leaks at exit are named in
    # tests/lsan.supp, which LeakSanitizer matches only on whole stacks: the slow unwinder.
    env["LSAN_OPTIONS"] = ":".join(o for o in (env.get("LSAN_OPTIONS", ""),
                                               "fast_unwind_on_malloc=0") if o)
    return env


def sanitizer_findings(log):
    with open(log, errors="replace") as f:
        out = f.read()
    marks = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")
    return [line for line in out.splitlines() if any(m in line for m in marks)]


def main_window(screen):
    """The viewer's main window, once it is on the screen: the first window of its
    title that shows."""
    return wait_until("the viewer's main window shown", lambda: screen.shown_named("Talvo"),
                      seen=lambda _: f"the events {screen.events[-6:]}")


def placed_on(screen):
    """Where the placed main window stands on this screen: x, y from the top left."""
    x, y, w, h = PLACED
    return (x, screen.height - y - h, w, h)


def first_keys(screen, main):
    """The focus on the main window, Ctrl+Y to the Year dialog, Escape back, Ctrl+X to
    the end."""
    wait_until("the keyboard focus on the viewer's main window", lambda: screen.focus_in(main),
               seen=lambda _: f"the focus on {screen.d.get_input_focus().focus}")
    screen.keys("Control_L", "y")
    dialog = wait_until("the Year dialog shown after Ctrl+Y",
                        lambda: screen.shown_named(YEAR_DIALOG))
    # Escape once the dialog has the keyboard, as a user presses it once the dialog shows
    # its field ready: before that, on a busy machine, the key goes to the main window.
    wait_until("the keyboard focus in the Year dialog", lambda: screen.focus_in(dialog),
               seen=lambda _: f"the focus on {screen.d.get_input_focus().focus}")
    screen.keys("Escape")
    wait_until("the Year dialog gone after Escape", lambda: not screen.viewable(dialog))
    wait_until("the keyboard focus back on the main window", lambda: screen.focus_in(main))
    return dialog


def ctrl_x_ends(screen, process, log):
    screen.keys("Control_L", "x")
    status = wait_until("the viewer ended after Ctrl+X",
                        lambda: process.poll() is not None and (process.returncode,),
                        seen=lambda _: "it still runs")[0]
    check(status == 0, f"the viewer ends with status 0 after Ctrl+X, not {status}")
    findings = sanitizer_findings(log)
    check(not findings, f"the viewer's output reports no sanitizer finding: {findings}")


def start_on_bundled_data(screen, scratch):
    step("the viewer on the bundled data")
    log = os.path.join(scratch, "bundled.log")
    with open(log, "w") as out:
        process = subprocess.Popen([os.environ["TALVO_PROGRAM"]], cwd=os.environ["TALVO_DATA_DIR"],
                                   env=viewer_environment(), stdout=out, stderr=subprocess.STDOUT)
    try:
        main = main_window(screen)
        outer = screen.outer(main)
        maps = screen.of(outer, "map")
        check(len(maps) == 1, f"the main window is mapped once, not {len(maps)} times")
        # Its geometry when it was mapped: the last one the server gave it before.
        before = []
        for kind, wid, detail in screen.events:
            if wid == outer and kind == "map":
                break
            if wid == outer and kind in ("create", "configure"):
                before.append(detail)
        at_map = before[-1] if before else None
        if outer == main:
            check(at_map == placed_on(screen),
                  f"the main window is mapped at its placed geometry {placed_on(screen)}, "
                  f"not {at_map} (its geometries before: {before})")
        else:
            step(f"openbox's frame {outer:#x} holds it, mapped at {at_map}")
        check(screen.on_root(main) == placed_on(screen),
              f"the main window stands at {placed_on(screen)}, not {screen.on_root(main)}")

        first_keys(screen, main)
        mapped_at = screen.events.index(("map", outer, None))
        after = [g for k, w, g in screen.events[mapped_at:]
                 if w == outer and k == "configure" and g != at_map]
        check(not after, f"the main window is neither moved nor resized after its map: {after}")
        check(len(screen.of(outer, "map")) == 1 and not screen.of(outer, "unmap"),
              "the main window stays mapped, once, through the dialog")
        arrow = pointer_over_client(screen, main)
        ctrl_x_ends(screen, process, log)
        return arrow
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def pointer_over_client(screen, main):
    x, y, w, h = screen.on_root(main)
    screen.point_at(x + w // 2, y + h // 2)
    return screen.pointer()


class HeldDisk:
    """hanging_disk --hold with the viewer in it; its state lines as they come."""

    def __init__(self, data, log):
        self.out = open(log, "w")
        self.process = subprocess.Popen(
            [os.environ["TALVO_HANGING_DISK"], "--hold", data, str(HOLD_FROM),
             os.environ["TALVO_PROGRAM"]],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.out,
            env=viewer_environment())
        self.pending = b""
        self.states = []

    def state(self, prefix):
        """The first state line that starts with prefix, once it has come."""
        while select.select([self.process.stdout], [], [], 0)[0]:
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                break
            self.pending += chunk
            *lines, self.pending = self.pending.split(b"\n")
            self.states += [line.decode() for line in lines]
        return next((s for s in self.states if s.startswith(prefix)), None)

    def release(self):
        self.process.stdin.write(b"release\n")
        self.process.stdin.flush()

    def end(self):
        if self.process.poll() is None:
            started = self.state("started ")
            if started:   # the viewer first, then the disk it was on
                try:
                    os.kill(int(started.split()[1]), 9)
                except ProcessLookupError:
                    pass
            self.process.stdin.close()
            self.process.wait()
        self.out.close()


def data_file(path):
    """Two megabytes of games, the first HOLD_FROM bytes of them answered at once."""
    lines, size, k = [], 0, 0
    while size < 2 * HOLD_FROM:
        line = "%-16s12/%02d/85 %-16s %2d %-16s %2d\n" % (
            f"Bowl {k % 27}", 1 + k % 28, f"Team {k % 92}", k % 60, f"Team {(k * 7 + 3) % 92}",
            k % 45)
        lines.append(line)
        size += len(line)
        k += 1
    with open(path, "w") as f:
        f.write("".join(lines))


def start_on_held_read(screen, scratch, arrow):
    step("the viewer on a file whose read is held")
    data = os.path.join(scratch, "TALVO.DAT")
    data_file(data)
    log = os.path.join(scratch, "held.log")
    disk = HeldDisk(data, log)
    try:
        first = wait_until("the held disk mounted", lambda: disk.state("mounted ") or disk.state("skip"),
                           seen=lambda _: f"the states {disk.states}")
        if first.startswith("skip"):
            harness.note(f"the held read is not tried: no FUSE file system here ({first})")
            return
        wait_until("a read of the viewer held", lambda: disk.state("hung"),
                   seen=lambda _: f"the states {disk.states}")
        main = main_window(screen)
        outer = screen.outer(main)
        check(len(screen.of(outer, "map")) == 1, "the main window is mapped once")
        def drawn():
            found = screen.pixels(main).layout()
            return found if found["drawn"] else None
        shown = wait_until("the frame drawn around a black client while the read is held", drawn,
                           seen=lambda _: f"{screen.pixels(main).layout()}")
        step(f"drawn while held: {shown}")
        # The wait pointer: another than the arrow the viewer shows once loaded (taken
        # from the first start), and not the empty one the server may show while the
        # pointer enters a window.
        pointer_over_client(screen, main)
        wait_until("the wait pointer over the client while the read is held",
                   lambda: screen.pointer() != arrow and screen.pointer()[0] > 1,
                   seen=lambda _: f"the pointer {screen.pointer()[:4]}, the arrow {arrow[:4]}")
        check(disk.state("exit") is None and screen.pixels(main).layout()["drawn"],
              "the client stays black while the read is held")

        disk.release()
        client = shown["client"]
        wait_until("the title screen drawn once the read goes on",
                   lambda: screen.pixels(main).light_in(client) > 50,
                   seen=lambda _: f"{screen.pixels(main).light_in(client)} light pixels in the client")
        check(screen.pointer() == arrow, "the arrow is back over the client once the view is drawn")
        wait_until("the keyboard focus on the main window", lambda: screen.focus_in(main))
        screen.keys("Control_L", "x")
        wait_until("the viewer ended after Ctrl+X", lambda: disk.state("exit "),
                   seen=lambda _: f"the states {disk.states}")
        check(disk.state("exit ") == "exit 0", f"the viewer ends with status 0, not {disk.state('exit ')}")
        findings = sanitizer_findings(log)
        check(not findings, f"the viewer's output reports no sanitizer finding: {findings}")
    finally:
        disk.end()


def main():
    screen = Screen()
    with harness.scratch() as scratch:
        arrow = start_on_bundled_data(screen, scratch)
        # A fresh record for the second start.
        screen.pump()
        screen.events.clear()
        start_on_held_read(screen, scratch, arrow)


if __name__ == "__main__":
    harness.run(main)
