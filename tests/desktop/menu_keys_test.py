"""The menu bar by keyboard, with real keys (XTest, through xdotool): on an X server alone
(run-under.sh xvfb), under openbox, and on weston (weston-x11, where the keys typed on
weston's X server reach its Wayland clients).

From F10 and from Alt, Right and Left reach Options, Exit and F1=Help in the bar's order;
Down, Enter or Space open the Options pull-down, whose every item opens its dialog with
Enter or Space; F1=Help opens Help; Exit ends the viewer with the status that Ctrl+X ends
it with. Every key's effect is read in the probe's report before the next key; a
highlighted item shows on the screen, and once a road is done (its dialog closed, or
Escape) the screen is again, pixel for pixel, the screen before the first key: no
highlight is left (the screen is read from the X server, which under weston-x11 shows
weston's output). Each key is held down until its effect shows, as a person holds one,
and as weston wants for a pull-down: it opens one only while the key that asked for it
is the last one pressed."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402

import desktop  # noqa: E402
from xkeys import ON_WESTON, Keyboard, screen, xdotool  # noqa: E402

# A road is its keys (xdotool's names), each with what it leads to:
#   ITEM          the bar's item highlighted, no pull-down open
#   ITEM/-        its pull-down open, no item of it highlighted
#   ITEM/ENTRY    its pull-down open with that entry highlighted
#   dialog:ID     the dialog of that template open (the road then closes it with Escape)
#   none          nothing highlighted, nothing open: the keys back on the main window
#   ended         the viewer has ended
ROADS = [
    "F10>Options/- Down>Options/Year... Return>dialog:100",
    "F10>Options/- Down>Options/Year... Down>Options/Bowl... space>dialog:200",
    "F10>Options/- Up>Options/About... Up>Options/Team... Return>dialog:300",
    "F10>Options/- Up>Options/About... space>dialog:500",
    "F10>Options/- Right>Exit Right>F1=Help Return>dialog:600",
    "F10>Options/- Right>Exit Escape>none",
    "F10>Options/- Escape>Options Escape>none",
    "F10>Options/- Right>Exit F10>none",
    "alt>Options Down>Options/Year... Return>dialog:100",
    "alt>Options Return>Options/Year... Down>Options/Bowl... Return>dialog:200",
    "alt>Options space>Options/Year... Up>Options/About... Up>Options/Team... space>dialog:300",
    "alt>Options Down>Options/Year... Up>Options/About... Return>dialog:500",
    "alt>Options Left>F1=Help space>dialog:600",
    "alt>Options Right>Exit Right>F1=Help Right>Options Escape>none",
]
# Each on a viewer of its own: the last road of the first, the second, and Ctrl+X, whose
# exit status the other two must give.
EXITS = ["F10>Options/- Left>F1=Help Left>Exit Return>ended", "alt>Options Right>Exit space>ended",
         "ctrl+x>ended"]


def item_name(text):
    """A menu text as the user reads it: no mnemonic mark, no key name after the tab."""
    return text.split("\t")[0].replace("&", "")


class Seen:
    """What one probe report says of the menu bar, the pull-down and the windows."""

    def __init__(self, items):
        self.ended = items is None
        items = items or []
        menus = {i.num("index"): item_name(i.text("text")) for i in items if i.kind == "menu"}
        bar = next((i for i in items if i.kind == "menubar"), None)
        self.item = menus.get(bar.num("active")) if bar else None
        self.bar_focus = bool(bar and bar.num("focus"))
        popup = [i for i in items if i.kind == "popup"]
        self.popup = bool(popup)
        self.popup_shown = all(i.num("exposed") == 1 for i in popup)
        self.entry = next((item_name(i.text("text")) for i in popup if i.num("active") == 1), None)
        frame = next((i for i in items if i.kind == "frame"), None)
        self.frame_xid = frame.num("xid") if frame else None
        self.windows = [(i.word("kind"), i.num("template"), i.num("exposed"), i.num("xid"))
                        for i in items if i.kind == "window"]

    def holds(self, wanted):
        if wanted == "ended":
            return self.ended
        if self.ended:
            return False
        if wanted == "none":
            return self.item is None and not self.bar_focus and not self.popup and not self.windows
        if wanted.startswith("dialog:"):
            return (not self.popup and self.item is None
                    and [(k, t, e) for k, t, e, _ in self.windows] == [("dialog", int(wanted[7:]), 1)])
        item, _, entry = wanted.partition("/")
        if self.windows or self.item != item:
            return False
        if not entry:
            return not self.popup and self.bar_focus
        return self.popup and self.popup_shown and self.entry == (None if entry == "-" else entry)

    def __str__(self):
        if self.ended:
            return "the viewer ended"
        return (f"the bar's highlighted item {self.item!r} (the bar {'holds' if self.bar_focus else 'has not'} "
                f"the keyboard), pull-down {'open' if self.popup else 'closed'}"
                + (f" ({'shown' if self.popup_shown else 'not shown yet'}, {self.entry!r} highlighted)"
                   if self.popup else "")
                + f", windows {self.windows}")


class Viewer:
    """One run of the viewer under test, its screen at rest, and where its keyboard is."""

    def __init__(self, folder, name):
        self.folder = folder
        self.name = name
        self.keyboard = Keyboard()
        self.program = desktop.Program(extra_env=self.keyboard.environment())
        self.keyboard.watch(os.path.join(self.program.scratch, "program.log"))
        self.shots = 0
        self.rest = None

    def seen(self):
        return Seen(self.program.ask("report"))

    def wait(self, wanted, what):
        last = [None]

        def probe():
            last[0] = self.seen()
            return last[0].holds(wanted)

        harness.wait_until(what, probe, seen=lambda _: str(last[0]))
        return last[0]

    def shot(self):
        self.shots += 1
        return screen(os.path.join(self.folder, f"{self.name}-{self.shots}.png"))

    def differs_from_rest(self):
        return desktop.differing_pixels(self.shot(), self.rest)

    def start(self):
        r = self.program.wait(lambda r: r.texts() == ["Talvorama"] and r.client["paints"] > 0,
                              "the title screen")
        self.frame_xid = r.frame["xid"]
        self.keyboard.wait_on("the main window", self.frame_xid, main=True)
        self.wait("none", "the viewer at rest")
        # The screen at rest: two pictures in a row alike.
        previous = [self.shot()]

        def settled():
            now = self.shot()
            same = desktop.differing_pixels(now, previous[0]) == 0
            previous[0] = now
            return now if same else None

        self.rest = harness.wait_until("the screen to settle", settled)

    def press(self, key, wanted):
        """Holds the key down until the viewer shows what it leads to."""
        moves_keyboard = wanted.startswith("dialog:") or wanted == "ended"
        if moves_keyboard:
            self.keyboard.note()
        if key == "alt":
            xdotool("key", "alt")   # the bar takes the keyboard when Alt goes up
            seen = self.wait(wanted, f"{key}: {wanted}")
        else:
            xdotool("keydown", key)
            try:
                seen = self.wait(wanted, f"{key}: {wanted}")
            finally:
                xdotool("keyup", key)
        if wanted.startswith("dialog:"):
            self.keyboard.wait_on(f"dialog {wanted[7:]}", seen.windows[0][3], main=False)
        elif wanted != "ended" and wanted != "none":
            harness.wait_until(f"{wanted} to show on the screen", lambda: self.differs_from_rest() > 0)

    def road(self, road):
        harness.step(f"{self.name}: {road}")
        steps = [step.split(">") for step in road.split()]
        for key, wanted in steps:
            self.press(key, wanted)
        last = steps[-1][1]
        if last.startswith("dialog:"):
            self.keyboard.note()
            xdotool("key", "Escape")
            self.wait("none", "Escape: the dialog closed")
        if last != "ended":
            self.keyboard.wait_on("the main window", self.frame_xid, main=True)
            harness.wait_until("the screen as at rest, no highlight left",
                               lambda: self.differs_from_rest() == 0,
                               seen=lambda _: f"{self.differs_from_rest()} pixels unlike the screen at rest")

    def end(self):
        status = self.program.ended(harness.PATIENCE)
        harness.check(status is not None, "the viewer ended")
        self.program.check_output()
        return status

    def stop(self, failed):
        self.program.stop()
        if failed:
            lines = [l for l in self.program.output().splitlines() if not l.startswith("[")]
            print("\n".join(lines[-60:]))


def one_viewer(folder, name, roads):
    viewer = Viewer(folder, name)
    failed = True
    try:
        viewer.start()
        for road in roads:
            viewer.road(road)
        status = viewer.end()
        failed = False
        return status
    finally:
        viewer.stop(failed)


def main():
    if not ON_WESTON:
        xdotool("mousemove", 1, 1)   # the pointer over nothing of the viewer's
    with harness.scratch("talvo-menu-keys-") as folder:
        tempfile.tempdir = folder   # the viewers' own folders go with it
        try:
            statuses = [one_viewer(folder, "roads", ROADS + EXITS[:1]),
                        one_viewer(folder, "alt-exit", EXITS[1:2]),
                        one_viewer(folder, "ctrl-x", EXITS[2:])]
        finally:
            tempfile.tempdir = None
        harness.check(statuses == [statuses[2]] * 3 and statuses[2] == 0,
                      f"Exit from F10 and from Alt ends the viewer as Ctrl+X does: "
                      f"statuses {statuses}, Ctrl+X's last")
        print(f"the exit statuses: {statuses}")


if __name__ == "__main__":
    if ON_WESTON:
        os.environ.pop("QT_QPA_PLATFORM", None)   # Qt picks Wayland from WAYLAND_DISPLAY
    harness.run(main)
