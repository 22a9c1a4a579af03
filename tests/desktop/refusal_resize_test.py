"""One refusal is one beep and one box, whatever the window does meanwhile: with real keys
(XTest, through xdotool) Ctrl+Y, 1979 and Enter refuse the season; while its box is up the
main window is resized three times through the X server (a ConfigureWindow of the frame,
which under openbox goes to the window manager, which resizes it). The boxes are the
probe's report of the running dialogs and boxes; the beeps are the X server's bells, as its
keyboard extension tells a client that asks (the viewer finds no sound device in the test's
environment, so its tone is the X bell). Once the box is answered the title screen shows
at the last size, and still one bell has rung.

Run under run-under.sh xvfb and openbox."""

import ctypes
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402

import desktop  # noqa: E402
from xkeys import Keyboard, xdotool  # noqa: E402

SIZES = [(560, 400), (620, 440), (520, 380)]


class Bells:
    """The X server's bells, counted through its keyboard extension (XkbBellNotify)."""

    XKB_USE_CORE_KBD = 0x0100
    XKB_BELL_NOTIFY = 8
    XKB_BELL_NOTIFY_MASK = 1 << 8

    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XSync", "XPending", "XNextEvent", "XCloseDisplay", "XkbQueryExtension",
                     "XkbSelectEvents"):
            getattr(x, name).argtypes = None
        self.x = x
        self.display = x.XOpenDisplay(os.environ["DISPLAY"].encode())
        harness.check(self.display, f"a connection to the X display {os.environ['DISPLAY']}")
        opcode, self.event_base, error, major, minor = (ctypes.c_int() for _ in range(5))
        major.value, minor.value = 1, 0
        harness.check(x.XkbQueryExtension(ctypes.c_void_p(self.display), ctypes.byref(opcode),
                                          ctypes.byref(self.event_base), ctypes.byref(error),
                                          ctypes.byref(major), ctypes.byref(minor)),
                      "the X server has its keyboard extension")
        x.XkbSelectEvents(ctypes.c_void_p(self.display), ctypes.c_uint(self.XKB_USE_CORE_KBD),
                          ctypes.c_ulong(self.XKB_BELL_NOTIFY_MASK),
                          ctypes.c_ulong(self.XKB_BELL_NOTIFY_MASK))
        x.XSync(ctypes.c_void_p(self.display), 0)
        self.rung = 0

    def count(self):
        """The bells rung so far: a round trip first, so that every bell the server rang
        before now has reached this client."""
        d = ctypes.c_void_p(self.display)
        self.x.XSync(d, 0)
        event = ctypes.create_string_buffer(192)   # an XEvent
        while self.x.XPending(d):
            self.x.XNextEvent(d, event)
            kind = int.from_bytes(event.raw[0:4], sys.byteorder, signed=True)
            xkb_kind = int.from_bytes(event.raw[40:44], sys.byteorder, signed=True)   # XkbAnyEvent.xkb_type
            if kind == self.event_base.value and xkb_kind == self.XKB_BELL_NOTIFY:
                self.rung += 1
        return self.rung

    def close(self):
        self.x.XCloseDisplay(ctypes.c_void_p(self.display))


def report(program):
    r = program.report()
    harness.check(r is not None, "the viewer still runs")
    return r


def wait(program, what, condition):
    last = [None]

    def probe():
        last[0] = report(program)
        try:
            return condition(last[0])
        except (KeyError, TypeError, IndexError):
            return False

    harness.wait_until(what, probe, seen=lambda _: desktop.describe(last[0]))
    return last[0]


def boxes(r):
    return [w for w in r.windows if w["kind"] == "messagebox"]


def run(program, keyboard, bells):
    r = wait(program, "the title screen", lambda r: r.texts() == ["Talvorama"])
    main = r.frame["xid"]
    keyboard.wait_on("the main window", main, main=True)
    harness.check(bells.count() == 0, "no bell before the refusal")

    harness.step("Ctrl+Y, 1979, Enter")
    xdotool("key", "ctrl+y")
    r = wait(program, "the Year dialog", lambda r: r.window(100)["exposed"] == 1)
    keyboard.wait_on("the Year dialog", r.window(100)["xid"], main=False)
    xdotool("type", "--delay", "40", "1979")
    wait(program, "1979 typed", lambda r: [c["text"] for c in r.window(100)["controls"] if c["id"] == 101] == ["1979"])
    xdotool("key", "Return")
    r = wait(program, "the refusal's box", lambda r: not r.window(100) and boxes(r) and boxes(r)[0]["exposed"] == 1)
    box = boxes(r)[0]
    harness.check(box["title"] == "1979", f"the box's title is the refused year ({box['title']!r})")
    harness.wait_until("the refusal's bell", lambda: bells.count() >= 1)

    for width, height in SIZES:
        harness.step(f"the main window resized to {width}x{height} while the box is up")
        xdotool("windowsize", main, width, height)
        r = wait(program, f"the viewer to take the size {width}x{height}",
                 lambda r: r.frame["core"][2:] == (width, height))
        # The probe reports only once the viewer has done all there was to do: the paint
        # of the new size included.
        harness.check(len(boxes(r)) == 1, f"one box after the resize, not {len(boxes(r))}")
        harness.check(r.texts() == [], f"the client black meanwhile, not showing {r.texts()}")
        harness.check(bells.count() == 1, f"one bell after the resize, not {bells.count()}")

    harness.step("the box answered")
    keyboard.wait_on("the box", box["xid"], main=False)
    xdotool("key", "Return")
    r = wait(program, "the title screen at the last size",
             lambda r: not r.windows and r.texts() == ["Talvorama"]
             and r.frame["core"][2:] == SIZES[-1])
    harness.check(bells.count() == 1, f"one bell in all, not {bells.count()}")
    keyboard.wait_on("the main window", main, main=True)
    xdotool("key", "ctrl+x")
    status = program.ended(harness.PATIENCE)
    harness.check(status == 0, f"Ctrl+X ends the viewer normally ({status})")


def main():
    with harness.scratch("talvo-refusal-") as folder:
        # No sound device: the viewer's tone falls back to the X bell.
        alsa = os.path.join(folder, "alsa.conf")
        with open(alsa, "w") as f:
            f.write("# no devices\n")
        tempfile.tempdir = folder   # the viewer's own folders go with it
        keyboard = Keyboard()
        program = desktop.Program(extra_env={"ALSA_CONFIG_PATH": alsa})
        bells = Bells()
        failed = True
        try:
            run(program, keyboard, bells)
            failed = False
        finally:
            tempfile.tempdir = None
            bells.close()
            program.stop()
            out = program.output()
            if failed:
                print("\n".join(out.splitlines()[-60:]))
        program.check_output()


if __name__ == "__main__":
    harness.run(main)
