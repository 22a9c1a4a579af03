"""Reads and drives the running viewer through AT-SPI, as a screen reader would.

    atspi_check.py TALVO DATAFILE WORKDIR

Run by atspi_test.sh inside a private D-Bus session with the accessibility bus up. It
listens for the events a screen reader listens to, then starts the viewer TALVO in
WORKDIR (which holds a copy of DATAFILE as TALVO.DAT; its output goes to
WORKDIR/talvo.log), so that the viewer learns of the listeners when it starts. At the end
it closes the viewer through its Exit menu item: it must end normally. Every check that
fails ends the run with status 1 and says what was expected and what the tree held.

Every wait is for a state or an event (tests/support/harness.py: one patience, meant for
a loaded machine running the sanitizer build); a wait that fails says what it waited for
and what it saw last.
"""
import os
import subprocess
import sys

import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import Failure, check  # noqa: E402,F401  (Failure: for the Orca check too)

# Atspi 2.46 calls its action-name getter deprecated and offers no other.
warnings.filterwarnings("ignore", category=DeprecationWarning)

# How long one call to the viewer over the bus may take (libatspi's own default is
# 0.8 s, too short for a busy sanitizer build).
CALL_TIMEOUT_MS = 60000


def pump():
    """Lets the events that came from the bus reach the listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe, seen=None):
    """The harness's wait, with the bus's events pumped before each look and a call to
    the viewer that fails meaning "not yet"; seen() describes, for the failure, what
    there was instead."""
    def described(_last):
        try:
            return seen()
        except GLib.Error as e:
            return "(could not read what there was: %s)" % e.message
    return harness.wait_until(what, probe, seen=described if seen is not None else None,
                              errors=(GLib.Error,), pump=pump)


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def extents(node):
    e = node.get_extents(Atspi.CoordType.SCREEN)
    return e.x, e.y, e.width, e.height


def overlaps(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return aw > 0 and ah > 0 and ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return w > 0 and h > 0 and x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def describe(nodes):
    return "\n".join("  %s %r %s" % (n.get_role_name(), n.get_name(), extents(n)) for n in nodes)


# ------------------------------------------------------------------ the data file
def games_of(datafile):
    """The data file's games in file order, as the viewer reads them: bowl, date, the
    season (January and February count to the year before; the year 00 in them is
    2000), both teams and their scores (blank: 0)."""
    games = []
    with open(datafile, encoding="cp850") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith(";") or len(line) < 45:
                continue
            date = line[16:24]
            month, _, year = date.split("/")
            season = (1999 if int(year) == 0 and int(month) < 3
                      else 1900 + int(year) - (1 if int(month) < 3 else 0))
            games.append({"bowl": line[0:16].strip(), "date": date, "season": season,
                          "team1": line[25:41].strip(), "score1": int(line[42:44].strip() or 0),
                          "team2": line[45:61].strip(), "score2": int(line[62:64].strip() or 0)})
    return games


def season_rows(datafile, season):
    """The year view's rows for a season, as the viewer draws them: date, bowl, the
    winner first (the second team leads only with the higher score), both scores or
    "vs" for a game without a score."""
    rows = []
    for g in games_of(datafile):
        if g["season"] != season:
            continue
        lead, other = (g["team1"], g["score1"]), (g["team2"], g["score2"])
        if g["score1"] < g["score2"]:
            lead, other = other, lead
        if g["score1"] == 0 and g["score2"] == 0:
            rows.append([g["date"], g["bowl"], lead[0], other[0], "vs"])
        else:
            rows.append([g["date"], g["bowl"], lead[0], other[0], str(lead[1]), str(other[1])])
    return rows


# ------------------------------------------------------------------ events
class Events:
    """The events a screen reader listens to, as (kind, detail, source name, source role).
    The source's name and role are asked for when the event comes; when the viewer
    cannot answer then, they are asked for again when the events are read."""

    KINDS = ("object:property-change:accessible-name", "object:children-changed",
             "object:state-changed:focused")

    def __init__(self):
        self.heard_events = []   # [kind, detail, source, name, role]
        self.listener = Atspi.EventListener.new(self.heard)
        for kind in self.KINDS:
            self.listener.register(kind)

    def heard(self, event):
        entry = [event.type, event.detail1, event.source, None, None]
        self.heard_events.append(entry)
        self.describe(entry)

    @staticmethod
    def describe(entry):
        if entry[4] is None and entry[2] is not None:
            try:
                entry[3], entry[4] = entry[2].get_name(), entry[2].get_role_name()
            except GLib.Error:
                pass

    @property
    def seen(self):
        for entry in self.heard_events:
            self.describe(entry)
        return [(kind, detail, name, role) for kind, detail, _, name, role in self.heard_events]

    def clear(self):
        pump()
        self.heard_events = []

    def wait(self, what, match, state=None):
        """The events heard that match; state() tells, for a failure, whether what the
        events announce has happened without them."""
        def seen():
            text = "these events: %r" % self.seen[-8:]
            return text + ("; " + state() if state else "")
        return wait_for(what, lambda: [e for e in self.seen if match(e)], seen=seen)


# ------------------------------------------------------------------ the program
def find_application(program):
    def probe():
        if program.poll() is not None:
            raise Failure("the viewer ended (status %s) before it was on the bus" % program.returncode)
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            # The application's name is the one it gives itself (its WM_CLASS class too).
            if app is not None and app.get_name() == "Talvo":
                return app
        return None

    def seen():
        return "the applications %r" % [a.get_name() for a in children(Atspi.get_desktop(0)) if a]

    return wait_for("the application 'Talvo' on the accessibility bus", probe, seen=seen)


def find_page(app):
    """The main window's frame and its client pane: the panel the views draw on."""
    def probe():
        for top in children(app):
            if top is not None and top.get_name() == "Talvo":
                panes = [n for n in walk(top) if n.get_role_name() == "panel"]
                if panes:
                    return top, panes[0]
        return None

    def seen():
        return "the tree:\n" + describe([n for top in children(app) if top is not None for n in walk(top)])

    return wait_for("the main window 'Talvo' with a panel for its page", probe, seen=seen)


def page_named(app, name):
    """The main window's page once it shows the view of that name (each view is a page
    of its own)."""
    def probe():
        page = find_page(app)[1]
        return page if page.get_name() == name else None

    return wait_for("the page %r" % name, probe, seen=lambda: "the page %r" % find_page(app)[1].get_name())


def wait_name(node, name):
    wait_for("the page to be named %r" % name, lambda: node.get_name() == name,
             seen=lambda: "the name %r" % node.get_name())


def top_window(app, role, name=None):
    def probe():
        for top in children(app):
            if top is not None and top.get_role_name() == role and (name is None or top.get_name() == name):
                return top
        return None

    def seen():
        return "the windows %r" % [(t.get_role_name(), t.get_name()) for t in children(app) if t]

    return wait_for("a %s %s" % (role, repr(name) if name else ""), probe, seen=seen)


def action_index(node, name):
    names = [node.get_action_name(i) for i in range(node.get_n_actions())]
    check(name in names, "%s %r has no action %r, only %r" % (node.get_role_name(), node.get_name(), name, names))
    return names.index(name)


def press(node):
    node.do_action(0)


def type_text(text):
    Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)


def key(keysym):
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.PRESSRELEASE | Atspi.KeySynthType.SYM)


RETURN = 0xFF0D
TAB = 0xFF09
ESCAPE = 0xFF1B
LEFT = 0xFF51
RIGHT = 0xFF53
F10 = 0xFFC7


def tab_to(page, events, wanted, most=60):
    """Presses Tab until the text it focuses is one `wanted` takes; its name. Tab
    reaches the links and then what the page says below them (a label)."""
    for _ in range(most):
        events.clear()
        key(TAB)
        events.wait("a text of the page to take the focus",
                    lambda e: e[0] == "object:state-changed:focused" and e[1] == 1 and e[3] in ("link", "label"),
                    state=lambda: "the focused objects %r" % [
                        t.get_name() for t in walk(page) if t != page and t.get_state_set().contains(Atspi.StateType.FOCUSED)])
        focused = [t for t in walk(page) if t.get_state_set().contains(Atspi.StateType.FOCUSED)
                   and t != page]
        check(len(focused) == 1, "after Tab, %d texts of the page have the focus" % len(focused))
        check(focused[0].get_role_name() in ("link", "label"), "Tab focused the %s %r" % (
            focused[0].get_role_name(), focused[0].get_name()))
        if wanted(focused[0]):
            return focused[0].get_name()
    raise Failure("Tab never reached the text wanted")


def open_year_dialog(frame):
    item = [n for n in walk(frame) if n.get_role_name() == "menu item" and n.get_name() == "Year..."]
    check(item, "no menu item named 'Year...' in:\n" + describe(
        [n for n in walk(frame) if n.get_role_name() == "menu item"]))
    press(item[0])


def check_menus(frame):
    items = {n.get_name(): n for n in walk(frame) if n.get_role_name() == "menu item"}
    for name, keys in (("Year...", "Ctrl+Y"), ("Bowl...", "Ctrl+B"), ("Team...", "Ctrl+T"),
                       ("About...", "Ctrl+A"), ("Options", None), ("Exit", None)):
        check(name in items, "menu item %r missing; the menu items are %r" % (name, sorted(items)))
        if keys:
            binding = items[name].get_key_binding(0)
            accelerator = "<Control>" + keys[-1].lower()
            check(binding.split(";")[-1] == accelerator,
                  "menu item %r: key binding %r, not ending in %r" % (name, binding, accelerator))
    exit_binding = items["Exit"].get_key_binding(0)
    check(exit_binding.split(";")[-1] == "<Control>x", "Exit's key binding is %r" % exit_binding)
    # The help item is the bar's last, after Exit, where the bar's arrows reach it.
    bar = [n for n in walk(frame) if n.get_role_name() == "menu bar"]
    check(bar, "no menu bar in the main window")
    names = [c.get_name() for c in children(bar[0]) if c.get_role_name() == "menu item"]
    check(names == ["Options", "Exit", "F1=Help"], "the menu bar's items are %r" % names)


def check_menu_keys(page, events):
    """F10 and the arrows: each item of the bar takes the focus as it is reached, named;
    Escape gives the focus back to the page."""
    def focused(name, role):
        return lambda e: (e[0] == "object:state-changed:focused" and e[1] == 1
                          and e[2] == name and e[3] == role)

    for keysym, name in ((F10, "Options"), (RIGHT, "Exit"), (RIGHT, "F1=Help"), (RIGHT, "Options"),
                         (LEFT, "F1=Help")):
        events.clear()
        key(keysym)
        events.wait("the menu item %r to take the focus" % name, focused(name, "menu item"))
    events.clear()
    key(ESCAPE)
    events.wait("the page to take the focus back from the menu bar", focused(page.get_name(), "panel"))


def check_bowl_dialog(app, frame):
    """The Bowl dialog's entry and list are named by their labels; CANCEL closes it."""
    item = [n for n in walk(frame) if n.get_role_name() == "menu item" and n.get_name() == "Bowl..."]
    check(item, "no menu item named 'Bowl...'")
    press(item[0])
    dialog = top_window(app, "dialog", "List Game Results for a Particular Bowl")
    nodes = list(walk(dialog))
    entry = [n.get_name() for n in nodes if n.get_role_name() == "text"]
    lists = [n.get_name() for n in nodes if n.get_role_name() in ("list", "list box")]
    check(entry == ["Bowl:"], "the Bowl dialog's entry fields are named %r" % entry)
    check(lists == ["Bowls"], "the Bowl dialog's lists are named %r" % lists)
    cancel = [n for n in nodes if n.get_role_name() == "push button" and n.get_name() == "CANCEL"]
    check(cancel, "the Bowl dialog has no CANCEL button")
    press(cancel[0])
    wait_for("the Bowl dialog to close",
             lambda: not [t for t in children(app) if t is not None and t.get_role_name() == "dialog"],
             seen=lambda: "the windows %r" % [(t.get_role_name(), t.get_name()) for t in children(app) if t])


def choose_year(app, frame, year):
    open_year_dialog(frame)
    dialog = top_window(app, "dialog", "Display Bowl Games for a Single Year")
    entries = [n for n in walk(dialog) if n.get_role_name() == "text"]
    check(len(entries) == 1, "the Year dialog has %d entry fields:\n%s" % (len(entries), describe(walk(dialog))))
    check(entries[0].get_name() == "Year:", "the Year dialog's entry is named %r, not 'Year:'" % entries[0].get_name())
    wait_for("the Year dialog's entry to have the keyboard focus",
             lambda: entries[0].get_state_set().contains(Atspi.StateType.FOCUSED),
             seen=lambda: "the focused objects %r" % [
                 (n.get_role_name(), n.get_name()) for n in walk(dialog)
                 if n.get_state_set().contains(Atspi.StateType.FOCUSED)])
    type_text(year)
    entry_text = lambda: entries[0].get_text(0, -1)
    wait_for("the Year dialog's entry to hold %r" % year, lambda: entry_text() == year,
             seen=lambda: "the text %r" % entry_text())
    # Enter goes down, the dialog ends, then Enter comes up, as a finger lifts from the key.
    # (Pressed and released at once, both go to the entry; Qt's AT-SPI bridge holds a key
    # until the registry has seen it and loses one whose widget has gone meanwhile.)
    subprocess.run(["xdotool", "keydown", "Return"], check=True)
    wait_for("the Year dialog to end on Enter",
             lambda: not [t for t in children(app) if t is not None and t.get_role_name() == "dialog"],
             seen=lambda: "the windows %r" % [(t.get_role_name(), t.get_name()) for t in children(app) if t])
    subprocess.run(["xdotool", "keyup", "Return"], check=True)


def table_of(page):
    tables = [c for c in children(page) if c.get_role_name() == "table"]
    check(len(tables) == 1, "the page holds %r, not one table" % [c.get_role_name() for c in children(page)])
    return tables[0]


def cells(table):
    return children(table)


def row_texts(table):
    rows, columns = Atspi.Table.get_n_rows(table), Atspi.Table.get_n_columns(table)
    out = []
    for r in range(rows):
        names = [Atspi.Table.get_accessible_at(table, r, c).get_name() for c in range(columns)]
        out.append([n for n in names if n])
    return out


def page_lines(page):
    return Atspi.Text.get_text(page, 0, Atspi.Text.get_character_count(page)).split("\n")[:-1]


def check_year_view(frame, page, datafile):
    rows = season_rows(datafile, 1987)
    check(rows, "the data file has no games of 1987")
    table = table_of(page)
    check(Atspi.Table.get_caption(table).get_name() == "1987 TALVORAMA",
          "the table's caption is %r" % Atspi.Table.get_caption(table).get_name())
    headers = [Atspi.Table.get_column_description(table, c) for c in range(Atspi.Table.get_n_columns(table))]
    check(headers == ["Date", "Bowl"] + ["Game Result"] * 4, "the column headers are %r" % headers)
    # The rows in reading order: date, bowl, winner and score, loser and score.
    expected = [[r[0], r[1], r[2], r[4], r[3], r[5]] if len(r) == 6 else [r[0], r[1], r[2], r[4], r[3]]
                for r in rows]
    got = row_texts(table)
    check(got == expected, "the table's rows are\n  %r\nnot\n  %r" % (got, expected))
    lines = page_lines(page)
    check(lines == ["1987 TALVORAMA", "Date Bowl Game Result"] + [" ".join(r) for r in expected],
          "the page's text reads %r" % lines)
    # Names that open another view are links in their cells, with the jump and their row.
    texts = []
    for cell in cells(table):
        links = children(cell)
        r = Atspi.Table.get_row_at_index(table, cell.get_index_in_parent())
        c = Atspi.Table.get_column_at_index(table, cell.get_index_in_parent())
        if c in (1, 2, 4):
            check(len(links) == 1 and links[0].get_role_name() == "link",
                  "%r in column %d is no link" % (cell.get_name(), c))
            action_index(links[0], "jump")
            check(links[0].get_description() == " ".join(expected[r]),
                  "link %r describes itself as %r" % (links[0].get_name(), links[0].get_description()))
            texts.append(links[0])
        else:
            check(not links, "%r in column %d has children" % (cell.get_name(), c))
        if cell.get_name():
            texts.append(cell)
    # What shows lies in the window, wholly or in part; what the page holds below or to
    # the right of it is there too, and says that it does not show.
    client = extents(page)
    shown = [t for t in texts if showing(t)]
    check(len(shown) > len(texts) // 2, "only %d of %d texts show" % (len(shown), len(texts)))
    for t in texts:
        if showing(t):
            check(overlaps(extents(t), client), "%r at %s, outside the page %s" % (t.get_name(), extents(t), client))
        else:
            x, y, w, h = extents(t)
            cx, cy, cw, ch = client
            check(y + h > cy + ch or x + w > cx + cw, "%r at %s does not show, inside the page %s" % (
                t.get_name(), extents(t), client))
    return texts, expected


def enlarge(frame, texts):
    """Makes the window tall and wide enough for the whole page (xdotool, no window
    manager on this display) and waits for the page to be painted at the new size."""
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Talvo$", "windowsize", "760", "700"],
                   check=True, stdout=subprocess.DEVNULL)
    wait_for("all %d texts of the page to show after the window grew" % len(texts),
             lambda: all(showing(t) for t in texts),
             seen=lambda: "%d showing, the window at %s" % (len([t for t in texts if showing(t)]), extents(frame)))
    window = extents(frame)
    for t in texts:
        check(inside(extents(t), window), "%r at %s, outside the window %s" % (t.get_name(), extents(t), window))


def start(talvo, workdir):
    """The viewer, started in workdir on its TALVO.DAT, with its accessibility on."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    # In a sanitizer build: the whole stack of every allocation, through the system
    # libraries too (built without frame pointers), for tests/lsan.supp to name them.
    env["LSAN_OPTIONS"] = ":".join(o for o in (env.get("LSAN_OPTIONS", ""), "fast_unwind_on_malloc=0") if o)
    log = open(os.path.join(workdir, "talvo.log"), "w")
    return subprocess.Popen([talvo], cwd=workdir, env=env, stdout=log, stderr=subprocess.STDOUT)


def close(frame, program, workdir):
    """Ends the viewer with its Exit menu item: it ends normally, the sanitizers silent."""
    exits = [n for n in walk(frame) if n.get_role_name() == "menu item" and n.get_name() == "Exit"]
    check(exits, "no menu item named 'Exit'")
    press(exits[0])
    harness.wait_until("the viewer to end after Exit", lambda: program.poll() is not None,
                       seen=lambda _: "it still runs")
    check(program.returncode == 0, "the viewer ended with status %d after Exit" % program.returncode)
    with open(os.path.join(workdir, "talvo.log"), errors="replace") as f:
        out = f.read()
    for mark in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"):
        check(mark not in out, "the viewer's output reports a sanitizer finding (%s)" % mark)


def main():
    talvo, datafile, workdir = sys.argv[1:4]
    Atspi.set_timeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)
    events = Events()
    program = start(talvo, workdir)
    try:
        run(program, datafile, workdir, events)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def run(program, datafile, workdir, events):
    app = find_application(program)
    frame, page = find_page(app)
    wait_name(page, "Talvorama")
    check_menus(frame)
    check_bowl_dialog(app, frame)

    events.clear()
    choose_year(app, frame, "1987")
    # Told, as a reader must be to read the new view: a new page, which takes the focus.
    page_now = lambda: "the page named %r" % find_page(app)[1].get_name()
    events.wait("the page to be made anew", lambda e: e[0] == "object:children-changed:add" and e[3] == "filler",
                state=page_now)
    events.wait("the new page to take the focus",
                lambda e: e[0] == "object:state-changed:focused" and e[1] == 1 and e[3] == "panel",
                state=page_now)
    page = page_named(app, "1987 season")
    texts, rows = check_year_view(frame, page, datafile)
    print("atspi: the 1987 page, as read:")
    for line in page_lines(page)[:6]:
        print("  %r" % line)
    print("  ... %d rows; %d texts in cells" % (len(rows), len(texts)))
    enlarge(frame, texts)

    # A jump through the team link's action alone.
    team = rows[0][4]
    link = [t for t in texts if t.get_role_name() == "link" and t.get_name() == team][0]
    link.do_action(action_index(link, "jump"))
    page = page_named(app, team)
    table = table_of(page)
    lines = page_lines(page)
    check(lines[:2] == ["BOWL GAME PARTICIPATION FOR", team], "the team page starts %r" % lines[:3])
    check(Atspi.Table.get_caption(table).get_name() == "BOWL GAME PARTICIPATION FOR " + team,
          "the team table's caption is %r" % Atspi.Table.get_caption(table).get_name())
    check(table.get_description().startswith("Bowl Record: "),
          "the team table's description is %r" % table.get_description())
    print("atspi: jumped to %r; its page reads %d lines, the last %r" % (team, len(lines), lines[-1]))

    # With the keyboard alone, as a screen reader's user goes: Tab to a bowl of the team,
    # Enter; Tab to a year of the bowl, Enter. Each name Tab reaches is the focus.
    # No window manager on this display gives the window back the keyboard after the
    # dialogs; xdotool does what one would.
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Talvo$", "windowfocus"], check=True)
    check_menu_keys(page, events)
    print("atspi: F10 and the arrows named each item of the menu bar as it was reached")
    record = tab_to(page, events, lambda t: t.get_role_name() == "label")
    check(record == table.get_description(), "Tab reached %r after the links, not the record %r"
          % (record, table.get_description()))
    bowl = tab_to(page, events, lambda t: t.get_role_name() == "link" and t.get_name() != team
                  and not t.get_name()[:4].isdigit())
    key(RETURN)
    page = page_named(app, bowl + " Bowl results")
    # A season is named without the colon the bowl view draws after it.
    year = tab_to(page, events, lambda t: t.get_name().isdigit())
    key(RETURN)
    page_named(app, year + " season")
    print("atspi: Tab reached %r after the links; Tab and Enter went on to the %r bowl and to %s"
          % (record, bowl, year))

    # A season without games: the message box is read with its caption and text.
    choose_year(app, frame, "2005")
    box = top_window(app, "alert")
    check(box.get_name() == "2005", "the message box is named %r, not '2005'" % box.get_name())
    said = [n.get_name() for n in walk(box)] + [box.get_description()]
    check("No bowl games on file for this year" in said, "the message box says %r" % said)
    ok = [n for n in walk(box) if n.get_role_name() == "push button"]
    check(ok, "the message box has no button")
    press(ok[0])
    page = page_named(app, "Talvorama")
    # The title screen is a single text: the page's.
    check(page_lines(page) == ["Talvorama"] and page.get_child_count() == 0,
          "the title screen reads %r with %d children" % (page_lines(page), page.get_child_count()))
    close(frame, program, workdir)


if __name__ == "__main__":
    harness.run(main)
