"""The viewer under a real window manager: openbox on its own Xvfb, driven with real key
and pointer input (XTEST, through xdotool) and read from outside with xprop, from the
screen with ImageMagick's import, and from inside through the probe's reports.

Checked: the main window's title bar, title and icon; every dialog and message box is
transient for the main window (a box shown over a dialog: for that dialog), modal, has a
title bar (About: no decoration at all), a fixed size that the window manager neither
resizes nor maximises (a double-click on the title bar changes nothing); the keyboard
focus and the default button show on the screen; a resize of the main window by the window
manager (dragging its corner, maximising it) reaches the core's scroll ranges; the title
bar's close button ends the program.

Not seen: openbox keeps a minimise button and action on every window it manages, dialogs
included, whatever the window asks for (it lets no hint remove them); the test checks what
the program asks for instead (no minimise or maximise function in its window hints)."""

import os
import re
import subprocess

import desktop
import harness
from desktop import frame_extents, geometry, xprop
from harness import check

shots = None   # the test's scratch folder: screenshots and their crops

DIALOGS = [
    # key, template, title (None: no title bar)
    ("ctrl+y", 100, "Display Bowl Games for a Single Year"),
    ("ctrl+b", 200, "List Game Results for a Particular Bowl"),
    ("ctrl+t", 300, "Show Bowl Participation for a Certain Team"),
    ("F1", 600, "Talvorama Help"),
    ("ctrl+a", 500, None),
]

MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 0x1, 0x8, 0x10


def atoms(props, name):
    return [a.strip() for a in props.get(name, "").split(",") if a.strip()]


def size_hints(props):
    hints = props.get("WM_NORMAL_HINTS", "")
    sizes = {}
    for kind in ("minimum", "maximum"):
        m = re.search(rf"program specified {kind} size: (\d+) by (\d+)", hints)
        sizes[kind] = (int(m.group(1)), int(m.group(2))) if m else None
    return sizes["minimum"], sizes["maximum"]


def motif_functions(props):
    values = [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", props.get("_MOTIF_WM_HINTS", ""))]
    if len(values) < 2 or not values[0] & 0x1:
        return None   # no functions given: the window manager's own choice
    return values[1]


def transient_for(props):
    m = re.search(r"window id # (0x[0-9a-f]+)", props.get("WM_TRANSIENT_FOR", ""))
    return int(m.group(1), 16) if m else None


def xdotool(*args):
    desktop.run(["xdotool", *[str(a) for a in args]])


def key(name):
    xdotool("key", "--clearmodifiers", name)


def screen(name):
    path = os.path.join(shots, name + ".png")
    desktop.run(["import", "-window", "root", path])
    return path


def settled_screen(name):
    """The screen once two pictures in a row agree: the last paint has landed."""
    shots = [screen(name + "-a")]

    def agreed():
        shots.append(screen(name))
        return desktop.differing_pixels(shots[-2], shots[-1]) == 0 and shots[-1]

    return harness.wait_until(f"the screen to settle for {name}", agreed, interval=0.25,
                              seen=lambda _: "every two pictures in a row differing")


def active_window():
    out = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout
    return int(out) if out.strip().isdigit() else None


def wait_active(xid, what):
    """Waits until the window manager has made the window the active one: keys go there."""
    harness.wait_until(f"{what} to be the active window", lambda: active_window() == xid,
                       seen=lambda _: f"the active window {active_window()}")


def num_desktops():
    return int(desktop.run(["xdotool", "get_num_desktops"]).strip())


def wm_sync():
    """Returns once openbox has handled all that reached it before: it is asked for one
    desktop more and then for one less, and each answer waited for (it handles what it is
    sent in order)."""
    n = num_desktops()
    for want in (n + 1, n):
        xdotool("set_num_desktops", want)
        harness.wait_until(f"openbox to have {want} desktops", lambda w=want: num_desktops() == w,
                           seen=lambda _: f"{num_desktops()} desktops")


def crop(shot, rect, name):
    x, y, w, h = rect
    path = os.path.join(shots, name + ".png")
    desktop.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", path])
    return path


def focusable(window):
    return [c for c in window["controls"] if c["kind"] in ("entry", "list", "button")]


def window_checks(props, what, owners, title):
    """What every dialog and message box must tell the window manager, as (holds, what)
    pairs; `owners`: the windows it may be transient for."""
    checks = [(transient_for(props) in owners, f"{what} is transient for {owners} ({transient_for(props)})"),
              ("_NET_WM_STATE_MODAL" in atoms(props, "_NET_WM_STATE"), f"{what} is modal")]
    actions = atoms(props, "_NET_WM_ALLOWED_ACTIONS")
    checks.append((bool(actions) and not {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                          "_NET_WM_ACTION_MAXIMIZE_VERT"} & set(actions),
                   f"{what}: the window manager offers neither resizing nor maximising ({', '.join(actions)})"))
    minimum, maximum = size_hints(props)
    checks.append((minimum is not None and minimum == maximum,
                   f"{what}: minimum size {minimum} = maximum {maximum}"))
    extents = frame_extents(props)
    if title is None:
        checks.append((extents == (0, 0, 0, 0), f"{what} has no decoration (frame {extents})"))
        return checks
    checks.append((extents is not None and extents[2] > extents[3] and extents[2] >= 10,
                   f"{what} has a title bar (frame {extents})"))
    checks.append((props.get("_NET_WM_NAME", "").strip('"') == title, f"{what}'s title is {title!r}"))
    functions = motif_functions(props)
    checks.append((functions is not None and not functions & (MWM_FUNC_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE),
                   f"{what} asks for no minimise or maximise function (window hints: {functions})"))
    return checks


def check_window(xid, what, owners, title):
    """The window's properties once the window manager has managed it (framed it and
    said what it allows) and they all hold; a failure names those that never did."""
    last = {}

    def settled():
        last["props"] = xprop(xid)
        return all(ok for ok, _ in window_checks(last["props"], what, owners, title))

    harness.wait_until(f"{what}'s window properties", settled,
                       seen=lambda _: "; ".join(m for ok, m in window_checks(last["props"], what, owners, title)
                                                if not ok))
    return last["props"]


def title_bar_double_click(xid, props):
    """A double-click on the middle of the window's title bar (openbox: maximise), then
    a round trip through openbox, so that what it made of the clicks is done. The two
    clicks go at once: openbox takes two clicks as a double-click by their times."""
    x, y, w, h = geometry(xid)
    left, right, top, bottom = frame_extents(props)
    xdotool("mousemove", x + w // 2, y - top // 2)
    xdotool("click", "--repeat", "2", "--delay", "1", "1")
    wm_sync()


def check_focus_shows(program, template, window):
    """Tab through the dialog's controls; each control looks different with the focus than
    without it (a button: than while it is neither focused nor the default button), and the
    default button than a plain one."""
    stops = focusable(window)
    images = {}   # control id -> list of (focused, default, image)
    for step in range(len(stops)):
        r = program.wait(lambda r: any(c["focus"] for c in r.window(template)["controls"]),
                         f"a control of dialog {template} focused")
        d = r.window(template)
        check(d["keyboardfocus"] == 1, f"dialog {template}: the style is to show the keyboard focus")
        defaults = [c["id"] for c in d["controls"] if c["default"]]
        check(len(defaults) == 1, f"dialog {template}: one default button ({defaults})")
        shot = settled_screen(f"focus-{template}-{step}")
        for c in focusable(d):
            images.setdefault(c["id"], []).append(
                (c["focus"], c["default"], crop(shot, c["global"], f"c-{template}-{step}-{c['id']}")))
        focused = next(c["id"] for c in d["controls"] if c["focus"])
        key("Tab")
        program.wait(lambda r, f=focused: next(c["id"] for c in r.window(template)["controls"]
                                               if c["focus"]) != f,
                     f"Tab moved the focus in dialog {template}")
    for cid, seen in images.items():
        with_focus = [img for f, _, img in seen if f]
        plain = [img for f, dflt, img in seen if not f and not dflt]
        default = [img for f, dflt, img in seen if not f and dflt]
        if with_focus and plain:
            check(desktop.differing_pixels(with_focus[0], plain[0]) > 0,
                  f"dialog {template}: control {cid} shows the focus")
        if default and plain:
            check(desktop.differing_pixels(default[0], plain[0]) > 0,
                  f"dialog {template}: button {cid} shows that it is the default")
    check(any(f for seen in images.values() for f, _, _ in seen), f"dialog {template}: focus seen")


def body():
    global shots
    with harness.scratch("talvo-openbox-shots-") as shots:
        program = desktop.Program()
        try:
            run(program)
        finally:
            program.stop()
            print(program.output())
    program.check_output()


def run(program):
    r = program.wait(lambda r: r.texts() == ["Talvorama"] and r.frame is not None, "the title screen")
    check(r.platform == "xcb", f"Qt runs on X11 here ({r.platform})")
    main = r.frame["xid"]
    xdotool("windowactivate", "--sync", main)
    props = xprop(main)
    check(props.get("_NET_WM_NAME") == '"Talvo"', f"the main window's title is Talvo ({props.get('_NET_WM_NAME')})")
    icons = re.findall(r"Icon \((\d+) x (\d+)\)", props.get("_NET_WM_ICON", ""))
    check(icons and all(int(w) > 0 for w, _ in icons), f"the main window has its icon ({icons})")
    extents = frame_extents(props)
    check(extents is not None and extents[2] >= 10 and extents[2] > extents[3],
          f"openbox gave the main window a title bar (frame {extents})")
    actions = atoms(props, "_NET_WM_ALLOWED_ACTIONS")
    check("_NET_WM_ACTION_RESIZE" in actions and "_NET_WM_ACTION_MAXIMIZE_VERT" in actions,
          "the main window can be resized and maximised")

    for shortcut, template, title in DIALOGS:
        wait_active(main, "the main window")
        key(shortcut)
        r = program.wait(lambda r, t=template: r.window(t) and r.window(t)["exposed"] == 1,
                         f"dialog {template} on the screen")
        d = r.window(template)
        what = f"dialog {template}"
        dprops = check_window(d["xid"], what, {main}, title)
        wait_active(d["xid"], what)
        before = geometry(d["xid"])
        if title is not None:
            title_bar_double_click(d["xid"], dprops)
            check(geometry(d["xid"])[2:] == before[2:],
                  f"{what}: a double-click on its title bar leaves its size {before[2:]}")
            xdotool("windowactivate", "--sync", d["xid"])
            wait_active(d["xid"], what)
        if len(focusable(d)) > 1:
            check_focus_shows(program, template, d)
        else:
            ok = focusable(d)[0]
            check(ok["focus"] and ok["default"] and d["keyboardfocus"] == 1,
                  f"{what}: its one button has the focus, shown, and is the default")
        key("Escape")
        program.wait(lambda r: not r.windows, f"{what} closed")

    # Message boxes: one owned by the main window (a year without games) and one over
    # the Bowl dialog (a bowl not on file).
    wait_active(main, "the main window")
    key("ctrl+y")
    r = program.wait(lambda r: r.window(100), "the Year dialog")
    wait_active(r.window(100)["xid"], "the Year dialog")
    key("Return")   # the untouched "19"
    r = program.wait(lambda r: r.window(kind="messagebox") and r.window(kind="messagebox")["exposed"] == 1,
                     "the year view's message box")
    box = r.window(kind="messagebox")
    check_window(box["xid"], "the year view's message box", {main}, "19")
    ok = box["controls"][0] if box["controls"] else {}
    check(ok.get("focus") and ok.get("default") and box["keyboardfocus"] == 1,
          f"the box's OK button has the focus, shown, and is the default ({box})")
    wait_active(box["xid"], "the year view's message box")
    key("Return")
    program.wait(lambda r: not r.windows, "the box answered")

    wait_active(main, "the main window")
    key("ctrl+b")
    r = program.wait(lambda r: r.window(200), "the Bowl dialog")
    dialog_xid = r.window(200)["xid"]
    wait_active(dialog_xid, "the Bowl dialog")
    key("shift+Tab")   # from the list to the entry
    program.wait(lambda r: any(c["focus"] and c["id"] == 201 for c in r.window(200)["controls"]),
                 "the Bowl entry focused")
    xdotool("type", "--delay", "40", "Nowhere")
    key("Return")
    r = program.wait(lambda r: r.window(kind="messagebox") and r.window(kind="messagebox")["exposed"] == 1,
                     "the Bowl dialog's message box")
    box_xid = r.window(kind="messagebox")["xid"]
    check_window(box_xid, "the bowl's message box", {main, dialog_xid}, "Nowhere")
    wait_active(box_xid, "the bowl's message box")
    key("Return")
    r = program.wait(lambda r: r.window(200) and not r.window(kind="messagebox") and r.texts() == ["Talvorama"],
                     "the title screen behind the Bowl dialog after the box")
    wait_active(dialog_xid, "the Bowl dialog")
    key("Escape")
    program.wait(lambda r: not r.windows, "the Bowl dialog closed")

    check_resizes(program, main)

    desktop.click_close_button(main)
    status = program.ended()
    check(status is not None, "the title bar's close button ends the program")
    check(status == 0, f"it ends normally (exit status {status})")


def check_resizes(program, main):
    """The year view, then the window manager resizes the main window: the core's frame
    and client follow, and the scroll ranges follow the client's size."""
    wait_active(main, "the main window")
    key("ctrl+y")
    r = program.wait(lambda r: r.window(100), "the Year dialog")
    wait_active(r.window(100)["xid"], "the Year dialog")
    xdotool("type", "--delay", "40", "1987")
    key("Return")
    r0 = program.wait(lambda r: not r.windows and r.texts()[:1] == ["1987 TALVORAMA"], "the 1987 season")
    cw0, ch0 = r0.client["size"]
    h0, v0 = r0.scroll["horizontal"], r0.scroll["vertical"]
    check(h0["last"] > 0 and v0["last"] > 0, f"at {cw0}x{ch0} the page needs both bars ({h0}, {v0})")
    page_width = h0["last"] + cw0
    # Whole lines visible = 30 - range; the line height lies where that division holds.
    heights = [lh for lh in range(4, 64) if 30 - ch0 // lh == v0["last"]]

    def expect_ranges(r, what):
        cw, ch = r.client["size"]
        h, v = r.scroll["horizontal"], r.scroll["vertical"]
        check(h["last"] == max(0, page_width - cw) and h["enabled"] == (h["last"] > 0),
              f"{what}: horizontal range {h['last']} for a client {cw} wide (page {page_width})")
        check(any(v["last"] == max(0, 30 - ch // lh) for lh in heights) and v["enabled"] == (v["last"] > 0),
              f"{what}: vertical range {v['last']} for a client {ch} high")
        core, real = r.frame["core"], geometry(main)
        check(core[2:] == real[2:], f"{what}: the core's frame size {core[2:]} is the window's {real[2:]}")

    # Drag the bottom-right corner of the frame, as a user resizes with the mouse.
    x, y, w, h = geometry(main)
    left, right, top, bottom = frame_extents(xprop(main))
    corner = (x + w + right - 2, y + h + bottom - 2)
    xdotool("mousemove", *corner)
    xdotool("mousedown", "1")
    for step in range(1, 6):
        xdotool("mousemove", corner[0] - 30 * step, corner[1] - 20 * step)
    xdotool("mouseup", "1")
    r = program.wait(lambda r: r.client["size"][0] < cw0 - 100 and geometry(main)[2:] == r.frame["core"][2:],
                     "the smaller window reached the core")
    expect_ranges(r, "dragged smaller")
    check(r.scroll["horizontal"]["last"] > h0["last"], "a narrower window has a wider horizontal range")

    # Maximise it with a double-click on its title bar: the whole page fits.
    title_bar_double_click(main, xprop(main))
    check("_NET_WM_STATE_MAXIMIZED_VERT" in atoms(xprop(main), "_NET_WM_STATE"),
          "openbox maximised the main window on the double-click")
    r = program.wait(lambda r: r.client["size"][0] > 700 and geometry(main)[2:] == r.frame["core"][2:],
                     "the maximised window reached the core")
    expect_ranges(r, "maximised")
    check(r.scroll["horizontal"]["last"] == 0 and r.scroll["vertical"]["last"] == 0,
          "maximised, the page fits and both ranges are 0")


if __name__ == "__main__":
    harness.run(body)
