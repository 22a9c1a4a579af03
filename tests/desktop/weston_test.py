"""The viewer as a native Wayland client of weston's headless compositor: it starts on the
bundled data, paints the title screen, opens and closes each dialog and a message box,
shows a chosen view and ends normally.

Weston's headless backend has no input devices, so the test drives the program through
its test probe: keys are sent to the widget the core has focused, as Qt events. What the
test sees: the probe's reports (the core's state, the widgets and their Wayland windows:
exposed by the compositor, transient parent, modality, fixed size) and, from
weston-screenshooter, the pixels the compositor shows. What it cannot see: real key and
pointer input through the compositor, keyboard focus (no seat has a keyboard, so no
window is ever active), and where the compositor placed the windows."""

import os
import subprocess

import desktop
import harness
from harness import check

shots = None   # the test's scratch folder: the compositor's screenshots


def screenshot(name):
    """What the compositor shows, as a PNG taken by weston-screenshooter."""
    before = set(os.listdir(shots))
    subprocess.run(["weston-screenshooter"], cwd=shots, check=True, capture_output=True,
                   timeout=harness.PATIENCE)
    new = [f for f in os.listdir(shots) if f not in before]
    check(len(new) == 1, f"weston-screenshooter wrote one picture ({new})")
    path = os.path.join(shots, name + ".png")
    os.rename(os.path.join(shots, new[0]), path)
    return path


def changed_box(a, b):
    """The pixels that differ between two screenshots: their count and bounding box."""
    w, h, pa = desktop.rgb_pixels(a)
    _, _, pb = desktop.rgb_pixels(b)
    x0, y0, x1, y1, count = w, h, -1, -1, 0
    for y in range(h):
        row = y * w * 3
        if pa[row:row + w * 3] == pb[row:row + w * 3]:
            continue
        for x in range(w):
            i = row + x * 3
            if pa[i:i + 3] != pb[i:i + 3]:
                count += 1
                x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x), max(y1, y)
    return count, (x0, y0, x1, y1), (w, pb)


def colours_in(box, image):
    """Black and bright pixels inside a box of an RGB image."""
    (x0, y0, x1, y1), (w, pixels) = box, image
    black = bright = 0
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            i = (y * w + x) * 3
            r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
            if r == g == b == 0:
                black += 1
            elif min(r, g, b) >= 200:
                bright += 1
    return black, bright


def entry_text(r):
    return next(c["text"] for c in r.window(200)["controls"] if c["id"] == 201)


def body():
    global shots
    # Nothing forces Qt's platform: it picks Wayland from WAYLAND_DISPLAY.
    os.environ.pop("QT_QPA_PLATFORM", None)
    with harness.scratch("talvo-weston-shots-") as shots:
        empty = screenshot("desktop")
        # No seat here has a keyboard; Qt's Wayland input method then fails on the first
        # key event an entry field gets (a desktop with a keyboard never meets this).
        program = desktop.Program(extra_env={"QT_IM_MODULE": "none"})
        try:
            run(program, empty)
        finally:
            program.stop()
            print(program.output())
    program.check_output()


def run(program, empty):
    r = program.wait(lambda r: r.texts() == ["Talvorama"] and r.client["paints"] > 0,
                     "the title screen painted")
    check(r.platform == "wayland", f"Qt runs on its Wayland platform (it says {r.platform})")
    core, widget = r.frame["core"], r.frame["widget"]
    start_place = core[:2]
    check(core[2:] == widget[2:], f"the core's frame size {core[2:]} is the window's {widget[2:]}")
    cw, ch = r.client["size"]
    v, hbar = r.scroll["vertical"], r.scroll["horizontal"]
    check(v["pos"] == 0 and hbar["pos"] == 0, "both scroll bars at 0")
    check(v["enabled"] == (v["last"] > 0) and hbar["enabled"] == (hbar["last"] > 0),
          "a scroll bar is enabled exactly when it has a range")

    # What the compositor shows follows the program's paint: screenshots until it does.
    seen = {}

    def title_shown():
        seen["shot"] = screenshot("title")
        seen["count"], box, image = changed_box(empty, seen["shot"])
        seen["black"], seen["bright"] = colours_in(box, image) if seen["count"] > 0 else (0, 0)
        return seen["count"] > 0 and seen["black"] >= 0.9 * cw * ch and seen["bright"] > 20

    harness.wait_until("the title screen on the compositor's screen: the client's black area "
                       f"({cw}x{ch}) with bright title text on it", title_shown,
                       seen=lambda _: f"{seen['count']} pixels changed from the empty desktop, "
                                      f"{seen['black']} black and {seen['bright']} bright among them")
    title = seen["shot"]

    dialogs = [
        ("ctrl+y", 100, "Display Bowl Games for a Single Year", 0),
        ("ctrl+b", 200, "List Game Results for a Particular Bowl", 0),
        ("ctrl+t", 300, "Show Bowl Participation for a Certain Team", 0),
        ("F1", 600, "Talvorama Help", 0),
        ("ctrl+a", 500, None, 1),
    ]
    for key, template, title_text, frameless in dialogs:
        program.send(f"key {key}")
        r = program.wait(lambda r, t=template: r.window(t) and r.window(t)["exposed"] == 1,
                         f"dialog {template} shown by the compositor")
        d = r.window(template)
        if title_text is not None:
            check(d["title"] == title_text, f"dialog {template} is titled {d['title']!r}")
        check(d["transient"] == "main", f"dialog {template} is transient for the main window")
        check(d["modal"] == 1, f"dialog {template} is modal")
        check(d["fixed"] == 1, f"dialog {template} has a fixed size")
        check(d["frameless"] == frameless,
              f"dialog {template} {'has no' if frameless else 'has its'} title bar")
        harness.wait_until(
            f"dialog {template} on the compositor's screen",
            lambda t=template: desktop.differing_pixels(title, screenshot(f"dialog-{t}")) > 1000,
            seen=lambda _: "the title screen alone")
        program.send("key Escape")
        program.wait(lambda r: not r.windows, f"dialog {template} closed")

    # A bowl not on file: a message box over the dialog, and the title screen behind.
    program.send("key ctrl+y")
    program.wait(lambda r: r.window(100), "the Year dialog")
    program.send("type 1987")
    program.send("key Return")
    r = program.wait(lambda r: not r.windows and r.texts()[:1] == ["1987 TALVORAMA"],
                     "the 1987 season shown")
    check("Rose" in r.texts(), "the year view lists the Rose Bowl")
    program.send("key ctrl+b")
    program.wait(lambda r: r.window(200), "the Bowl dialog")
    program.send("key Shift+Tab")   # from the list back to the entry
    program.wait(lambda r: r.window(200)["controls"] and entry_text(r) == "", "the Bowl entry")
    program.send("type Nowhere")
    program.send("key Return")
    r = program.wait(lambda r: r.window(kind="messagebox") and r.window(kind="messagebox")["exposed"] == 1,
                     "the message box shown by the compositor")
    box = r.window(kind="messagebox")
    check(box["title"] == "Nowhere", f"the box's caption is the typed name ({box['title']!r})")
    check(box["transient"] != "none" and box["modal"] == 1, "the box is a modal transient window")
    check(box["fixed"] == 1, "the box has a fixed size")
    program.send("key Return")
    r = program.wait(lambda r: r.window(200) and not r.window(kind="messagebox"), "the box answered")
    program.wait(lambda r: r.window(200) and r.texts() == ["Talvorama"],
                 "the title screen behind the open dialog")
    program.send("key Escape")
    program.wait(lambda r: not r.windows, "the Bowl dialog closed")

    r = program.report()
    # The compositor places the window where it likes and tells no client: the place the
    # core holds stays the one it chose, and its size is still the window's.
    check(r.frame["core"][:2] == start_place,
          f"the core's frame stays at {start_place} ({r.frame['core'][:2]})")
    check(r.frame["core"][2:] == r.frame["widget"][2:], "the core's frame size is still the window's")
    program.send("key ctrl+x")
    status = program.ended()
    check(status is not None, "Ctrl+X ends the program")
    check(status == 0, f"it ends normally (exit status {status})")


if __name__ == "__main__":
    harness.run(body)
