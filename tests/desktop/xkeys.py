"""Real keys and the screen as a user has them, for the desktop tests that type: keys
through XTest (xdotool) and the screen read back with ImageMagick's import, on the test's
X display. Under run-under.sh weston-x11 that is the X server weston runs on
(WESTON_X_DISPLAY): its keys reach weston's Wayland clients and its screen shows what
weston draws.

Where the keyboard is: on X, the X server's focus window; on weston, the surface weston
last gave the keyboard, from the viewer's own protocol log (WAYLAND_DEBUG=1, which
Keyboard asks the viewer for)."""

import os
import re
import subprocess

import harness

ON_WESTON = "WESTON_X_DISPLAY" in os.environ
X_ENV = {**os.environ, "DISPLAY": os.environ.get("WESTON_X_DISPLAY") or os.environ.get("DISPLAY", "")}


def x(*argv):
    """A command run on the test's X display; its output."""
    return subprocess.run([str(a) for a in argv], check=True, capture_output=True, text=True,
                          env=X_ENV, timeout=harness.PATIENCE).stdout


def xdotool(*args):
    return x("xdotool", *args)


def screen(path):
    """The whole screen, as a PNG at path."""
    x("import", "-window", "root", path)
    return path


# The compositor gives a surface the keyboard (wl_keyboard.enter's second argument).
KEYBOARD_ENTER = re.compile(r"wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+),")


class Keyboard:
    """Which window has the keyboard, as the display server decides it. On weston the
    first surface given the keyboard is the main window's."""

    def __init__(self):
        self.log = None
        self.main = None
        self.mark = 0

    def environment(self):
        """What the viewer's environment needs for this: its protocol log on weston."""
        return {"WAYLAND_DEBUG": "1"} if ON_WESTON else {}

    def watch(self, log):
        self.log = log

    def note(self):
        """From now on: the next key may move the keyboard."""
        if ON_WESTON:
            self.mark = os.path.getsize(self.log)

    def _entered(self):
        with open(self.log, errors="replace") as f:
            f.seek(self.mark)
            return KEYBOARD_ENTER.findall(f.read())

    def on(self, xid, main):
        """Whether the keyboard is on the window: the main one (main true) or a dialog or
        box of the viewer's (xid, the probe's; on weston any surface but the main one,
        given the keyboard since the last note)."""
        if not ON_WESTON:
            return xdotool("getwindowfocus").strip() == str(xid)
        entered = self._entered()
        if self.main is None and entered:
            self.main = entered[0]
        if not entered:
            return False
        return (entered[-1] == self.main) == main

    def wait_on(self, what, xid, main):
        harness.wait_until(f"the keyboard on {what}", lambda: self.on(xid, main),
                           seen=lambda _: self.where())

    def where(self):
        if ON_WESTON:
            return f"the surfaces given the keyboard since the mark {self._entered()}, the main one {self.main}"
        return f"the X focus on window {xdotool('getwindowfocus').strip()}"
