#!/usr/bin/env python3
"""The installed viewer's identity on the desktop: the windows of the package's own
/usr/bin/talvo tie to its desktop entry.

Usage: identity_test.py x11|wayland ROOT

ROOT holds the unpacked Debian package. Run inside tests/desktop/run-under.sh (openbox for
x11, weston for wayland). On X11 the main window's WM_CLASS is the instance (from -name,
else RESOURCE_NAME, else the program's file name) and the class, which must be the
desktop entry's StartupWMClass; on Wayland the window's app_id (seen with WAYLAND_DEBUG)
must be the desktop entry's name. The viewer runs with a HOME of its own, which it must
leave without a file or folder named after it: the application name is no folder of the
user's (the user's data folder is the launcher's ~/.local/share/talvo).
"""
import configparser
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import check  # noqa: E402

mode, root = sys.argv[1], os.path.abspath(sys.argv[2])
program = os.path.join(root, "usr", "bin", "talvo")
data = os.path.join(root, "usr", "share", "talvo")
entries = os.path.join(root, "usr", "share", "applications")


def start(args=(), env=None):
    """The viewer with a HOME of its own, no session bus, and a private runtime folder
    where the display server has none (on Wayland the compositor's own holds its socket)."""
    home = tempfile.mkdtemp(prefix="talvo-home-")
    log = open(os.path.join(home, "talvo-identity.log"), "w")
    environment = {**os.environ, "HOME": home, "DBUS_SESSION_BUS_ADDRESS": "disabled:", **(env or {})}
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
        environment.pop(name, None)
    if "XDG_RUNTIME_DIR" not in environment:
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        environment["XDG_RUNTIME_DIR"] = runtime
    process = subprocess.Popen([program, *args], cwd=data, env=environment, stdout=log, stderr=log)
    log.close()
    return process, home, log.name


def stop(process, home):
    """Ends the viewer and removes its HOME; the files or folders named after the
    application that it left there."""
    process.terminate()
    try:
        process.wait(30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    named = [os.path.join(d, n) for d, dirs, files in os.walk(home) for n in dirs + files
             if n.lower() == "talvo"]
    subprocess.run(["rm", "-rf", home], check=True)
    return named


def x11_windows():
    """(window id, WM_CLASS values, title) of the windows the window manager manages."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], capture_output=True, text=True).stdout
    found = []
    for xid in re.findall(r"0x[0-9a-f]+", out):
        props = subprocess.run(["xprop", "-id", xid, "WM_CLASS", "_NET_WM_NAME"],
                               capture_output=True, text=True).stdout
        classes = re.findall(r'"([^"]*)"', props.split("\n")[0]) if "WM_CLASS(" in props else []
        title = re.search(r'_NET_WM_NAME\(UTF8_STRING\) = "(.*)"', props)
        found.append((xid, classes, title.group(1) if title else None))
    return found


def check_x11():
    cases = [
        # arguments, environment, instance expected
        ((), None, "talvo"),
        (("-name", "bowls"), None, "bowls"),
        ((), {"RESOURCE_NAME": "season"}, "season"),
    ]
    for args, env, instance in cases:
        what = ' '.join(['talvo', *args]) + (f' with {env}' if env else '')
        process, home, log = start(args, env)
        try:
            main = harness.wait_until(f"{what}: its main window",
                                      lambda: [w for w in x11_windows() if w[2] == "Talvo"],
                                      seen=lambda _: f"the windows {x11_windows()}; the output {read(log)!r}")
        finally:
            left = stop(process, home)
        check(not left, f"{what}: the viewer leaves no file or folder named after it in its HOME ({left})")
        xid, classes, _ = main[0]
        print(f"{what}: xprop -id {xid} WM_CLASS: {classes}")
        check(classes == [instance, wm_class],
              f"{what}: WM_CLASS {classes} is [{instance!r}, {wm_class!r}] (the entry's StartupWMClass)")


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def check_wayland():
    process, home, log = start(env={"WAYLAND_DEBUG": "1", "QT_QPA_PLATFORM": "wayland"})

    def app_ids():
        return re.findall(r'-> xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', read(log))

    try:
        seen = harness.wait_until("the main window's xdg_toplevel.set_app_id", app_ids,
                                  seen=lambda _: f"the output ending {read(log)[-2000:]!r}")
        text = read(log)
    finally:
        left = stop(process, home)
    check(not left, f"the viewer leaves no file or folder named after it in its HOME ({left})")
    line = next(l for l in text.splitlines() if "set_app_id" in l)
    print(f"the main window's protocol: {line.strip()}")
    check(set(seen) == {entry_id}, f"app_id {seen} is the desktop entry's name {entry_id!r}")


def main():
    global entry_id, wm_class
    names = [n for n in os.listdir(entries) if n.endswith(".desktop")]
    check(len(names) == 1, f"the package has one desktop entry ({names})")
    entry_id = names[0][:-len(".desktop")]
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(entries, names[0]), encoding="utf-8")
    wm_class = entry["Desktop Entry"].get("StartupWMClass")
    print(f"desktop entry {entry_id}, StartupWMClass {wm_class}")
    check(wm_class, "the desktop entry has a StartupWMClass")
    check_x11() if mode == "x11" else check_wayland()
    print("the installed viewer's windows carry the desktop entry's identity")


harness.run(main)
