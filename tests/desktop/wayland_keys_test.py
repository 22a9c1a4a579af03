"""Real keys on Wayland: the viewer as a native client of weston, which runs nested in an
Xvfb of its own (run-under.sh weston-x11), typed at with xdotool on that X display, so
that every key goes the way a user's does: X server, weston's seat, the Wayland keyboard
focus, Qt. The protocol is watched with WAYLAND_DEBUG, the program's state through the
probe's reports.

Checked: the key typed as soon as a dialog's or a message box's surface is gone (its
destroy request and the compositor's delete_id seen in the protocol) reaches the program, after every way a dialog
closes (Escape, Enter, its button's key); the keys inside the dialogs (Tab, typing,
Enter, Escape); Alt alone does not swallow the next key; the menu opened with Alt+O and
an item chosen with Enter; Escape closing the menu, then a key. A key lost shows as a
dialog or view that does not come."""

import os
import re
import subprocess

import desktop
import harness
from harness import check

X_DISPLAY = os.environ["WESTON_X_DISPLAY"]
DESTROY = re.compile(r"-> wl_surface@(\d+)\.destroy\(\)")
ENTER = re.compile(r"wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+),")
POPUP = re.compile(r"-> xdg_surface@(\d+)\.get_popup\(new id xdg_popup@(\d+),")


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, capture_output=True, timeout=harness.PATIENCE,
                   env={**os.environ, "DISPLAY": X_DISPLAY})


def key(name):
    xdotool("key", "--clearmodifiers", name)


class Protocol:
    """The program's log, which holds the WAYLAND_DEBUG lines, read from a mark on."""

    def __init__(self, program):
        self.path = os.path.join(program.scratch, "program.log")
        self.mark = 0

    def lines(self):
        with open(self.path, errors="replace") as f:
            f.seek(self.mark)
            return f.read().splitlines()

    def all_lines(self):
        with open(self.path, errors="replace") as f:
            return f.read().splitlines()

    def set_mark(self):
        self.mark = os.path.getsize(self.path)

    def focused_surface(self):
        """The surface that last got the keyboard, from the whole log."""
        with open(self.path, errors="replace") as f:
            found = ENTER.findall(f.read())
        return found[-1] if found else None

    def wait(self, pattern, what, timeout=None):
        """Polls the log after the mark; the first match of the pattern."""
        def found():
            return next((m for m in map(pattern.search, self.lines()) if m), None)

        return harness.wait_until(f"{what}, in the protocol", found, patience=timeout,
                                  interval=0.005, seen=lambda _: f"{len(self.lines())} lines since the mark, none of them")


def open_menu(protocol):
    """Alt+O, with O held until the pull-down is on the screen, as a person's key is held
    for a while. (weston takes the grab of a pull-down only with the serial of the last
    key event, and Qt gives that of the last press: a release between the press and the
    pull-down, which xdotool sends at once, would close it before it shows.)"""
    protocol.set_mark()
    xdotool("keydown", "alt")
    xdotool("keydown", "o")
    try:
        m = protocol.wait(POPUP, "Alt+O: the Options pull-down")
        surface, popup = m.group(1), m.group(2)
        shown = protocol.wait(re.compile(rf"xdg_popup@{popup}\.popup_done\(\)|"
                                         rf"-> xdg_surface@{surface}\.ack_configure\("),
                              "the pull-down configured or refused")
        check("popup_done" not in shown.group(0), "Alt+O: weston keeps the pull-down open")
    finally:
        xdotool("keyup", "o")
        xdotool("keyup", "alt")
    print("ok: Alt+O: the Options pull-down on the screen")


def close_then(program, protocol, closing_key, next_key, what):
    """Closes the open dialog or box with closing_key and types next_key as soon as the
    compositor has taken its surface's destroy: the request shows in the protocol, and so
    does weston's answer to it (delete_id). The key then comes after the destroy in
    weston's own order; typed on the request alone, it races the request to weston, a
    race a user, who types once the dialog has gone from the screen, never runs."""
    surface = protocol.focused_surface()
    check(surface is not None, f"{what}: a surface has the keyboard")
    protocol.set_mark()
    key(closing_key)
    protocol.wait(re.compile(rf"-> wl_surface@{surface}\.destroy\(\)"), f"{what}: the surface destroyed")
    protocol.wait(re.compile(rf"wl_display@\d+\.delete_id\({surface}\)"),
                  f"{what}: the compositor's delete_id of the surface")
    key(next_key)


def expect(program, condition, what):
    """Waits for a state of the program; what it waited for is printed once seen."""
    r = program.wait(condition, what)
    print(f"ok: {what}")
    return r


def dialog(template=None, kind="dialog"):
    """The dialog (or message box) on the screen with a control focused: ready for keys."""
    def ready(r):
        w = r.window(template, kind)
        return w is not None and w["exposed"] == 1 and any(c["focus"] for c in w["controls"])
    return ready


def focused_control(r, template):
    return next((c["id"] for c in r.window(template)["controls"] if c["focus"]), None)


def body():
    os.environ.pop("QT_QPA_PLATFORM", None)   # Qt picks Wayland from WAYLAND_DISPLAY
    program = desktop.Program(extra_env={"WAYLAND_DEBUG": "1"})
    protocol = Protocol(program)
    try:
        run(program, protocol)
    except harness.Failure:
        # The protocol's last lines show where the keys went.
        print("the protocol's last lines:\n" + "\n".join(protocol.all_lines()[-200:]))
        raise
    finally:
        program.stop()
        print("\n".join(line for line in program.output().splitlines() if not line.startswith("[")))
    program.check_output()


def run(program, protocol):
    r = expect(program, lambda r: r.texts() == ["Talvorama"] and r.client["paints"] > 0, "the title screen")
    check(r.platform == "wayland", f"Qt runs on its Wayland platform ({r.platform})")
    protocol.wait(ENTER, "the main window given the keyboard")
    main_surface = protocol.focused_surface()

    # Each dialog closed its own way, and the key right after it opens the next one.
    key("ctrl+y")
    expect(program, dialog(100), "Ctrl+Y: the Year dialog")
    close_then(program, protocol, "Escape", "ctrl+b", "the Year dialog closed with Escape")
    r = expect(program, dialog(200), "Ctrl+B typed as the Year dialog went: the Bowl dialog")

    # The dialog's own keys: Tab moves the focus, Shift+Tab back.
    first = focused_control(r, 200)
    key("Tab")
    r = expect(program, lambda r: focused_control(r, 200) not in (None, first), "Tab in the Bowl dialog")
    key("shift+Tab")
    expect(program, lambda r: focused_control(r, 200) == first, "Shift+Tab in the Bowl dialog")
    close_then(program, protocol, "Escape", "F1", "the Bowl dialog closed with Escape")
    expect(program, dialog(600), "F1 typed as the Bowl dialog went: the Help dialog")
    close_then(program, protocol, "Return", "ctrl+t", "the Help dialog closed with Enter")
    expect(program, dialog(300), "Ctrl+T typed as the Help dialog went: the Team dialog")
    close_then(program, protocol, "Escape", "ctrl+a", "the Team dialog closed with Escape")
    expect(program, dialog(500), "Ctrl+A typed as the Team dialog went: the About box")

    # Alt alone, then the next key still does what it does.
    close_then(program, protocol, "Escape", "alt", "the About box closed with Escape")
    expect(program, lambda r: not r.windows, "no dialog after Alt alone")
    key("ctrl+y")
    expect(program, dialog(100), "Ctrl+Y after Alt alone: the Year dialog")

    # A season typed and chosen with Enter; n at once steps to the next season.
    xdotool("type", "--delay", "40", "1987")
    expect(program, lambda r: next((c["text"] for c in r.window(100)["controls"] if c["id"] == 101), "")
                 == "1987", "1987 typed in the Year dialog")
    close_then(program, protocol, "Return", "n", "the Year dialog closed with Enter")
    r = expect(program, lambda r: not r.windows and r.texts()[:1] == ["1988 TALVORAMA"],
                     "n typed as the Year dialog went: the 1988 season")

    # The menu with its keys: Alt+O opens Options, Enter chooses its first item (Year).
    open_menu(protocol)
    key("Return")
    expect(program, dialog(100), "Enter in the pull-down: the Year dialog")
    close_then(program, protocol, "Escape", "p", "the Year dialog from the menu closed")
    expect(program, lambda r: not r.windows and r.texts()[:1] == ["1987 TALVORAMA"],
                 "p typed as the Year dialog went: the 1987 season")
    # The pull-down closed with Escape, then a key at once.
    open_menu(protocol)
    key("Escape")
    key("Escape")   # the first closes the pull-down, the second leaves the menu bar
    key("n")
    expect(program, lambda r: r.texts()[:1] == ["1988 TALVORAMA"], "n after the pull-down closed with Escape")

    # A message box (a season without games: the untouched "19"), answered with Enter.
    key("ctrl+y")
    expect(program, dialog(100), "the Year dialog")
    key("Return")
    expect(program, dialog(kind="messagebox"), "the message box for 19")
    close_then(program, protocol, "Return", "ctrl+b", "the message box answered with Enter")
    expect(program, dialog(200), "Ctrl+B typed as the message box went: the Bowl dialog")
    close_then(program, protocol, "Escape", "ctrl+x", "the Bowl dialog closed with Escape")

    check(protocol.focused_surface() == main_surface,
          f"the keyboard is back on the main window's surface ({protocol.focused_surface()}, "
          f"main {main_surface})")
    status = program.ended(30)
    check(status == 0, f"Ctrl+X typed as the last dialog went ends the program normally ({status})")


if __name__ == "__main__":
    harness.run(body)
