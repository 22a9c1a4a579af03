"""What a person using Orca hears of the viewer, key by key.

    orca_check.py PART DATAFILE SPOKEN PROGRAM_LOG KEYS ORCA_LOG SPEECH_LOG

Run by orca_test.sh with Orca and the viewer running on DATAFILE, everything spoken
written to SPOKEN (one message a line), the viewer's output in PROGRAM_LOG, dbus-monitor's
record of the keys the viewer passed to the reader in KEYS, Orca's debug log, written
out line by line, in ORCA_LOG, and speech-dispatcher's in SPEECH_LOG. PART is "reader" (dialogs, views, review and reading on)
or "menu bar" (the bar's items by name). Keys go in with xdotool; each step waits for
the state it needs before it acts, and then for what Orca says to it.

What goes on outside the viewer in a way no wait of the check can prevent is named in
its output with the evidence from that program's own log, where it happens:
- Qt's bridge waits 100 ms for the reader's answer to each key and then gives the key to
  the window as well (a keyEventError line in the viewer's output). Orca's own keys are
  pressed only where the window does nothing with them (no link focused, the page at its
  top, Enter on the team's record), so such a key changes nothing the check relies on.
- Orca takes the events of a dialog's field that the viewer sent before the focus
  reached it when the focus is there already, and then takes the field for its focus
  before its focus event: it says the field's text without the field's name.
- Orca's speech client drops the end of a message that the speech server sends before
  the client has registered for it; Say All, waiting for the end of its line, goes no
  further (each message is said for a moment, which makes that rare).
- Orca 43, when it takes a press of a mouse button, makes the focused object under the
  pointer its focus without a word; when it takes the second press of a double-click only
  once the new view has the focus, the view's name goes unsaid (its log shows the focus
  changed with "Notify: False").
"""
import os
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import check, note, step  # noqa: E402
from atspi_check import games_of, season_rows  # noqa: E402


# ------------------------------------------------------------------ what was said
class Speech:
    """The lines spoken so far, and a mark: what was said after it."""

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def lines(self):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]

    def since(self, start=None):
        return self.lines()[self.mark if start is None else start:]

    def set_mark(self):
        self.mark = len(self.lines())
        return self.mark

    def wait(self, what, found, start=None):
        """The first true value of found(lines said since the mark, or since start)."""
        return harness.wait_until("Orca to say %s" % what, lambda: found(self.since(start)),
                                  seen=lambda _: "after the last key it said %r" % self.since(start))

    def wait_for(self, text, start=None):
        """The lines said since the mark (or start) up to the first that holds text."""
        def found(said):
            for i, line in enumerate(said):
                if text in line:
                    return said[:i + 1]
            return None
        return self.wait(repr(text), found, start)


def xdotool(*args):
    subprocess.run(["xdotool"] + list(args), check=True, stdout=subprocess.DEVNULL)


def press(speech, key):
    """A key pressed and released; what is said after it is what it caused."""
    speech.set_mark()
    xdotool("key", key)


def command(speech, key, text):
    """One of Orca's own keys, held until Orca has begun to answer with `text`, as a hand
    holds a key for a moment: its release then finds Orca free to take it. What was said
    up to that answer."""
    speech.set_mark()
    xdotool("keydown", key)
    try:
        return speech.wait_for(text)
    finally:
        xdotool("keyup", key)


def echoed(speech, key):
    """A key that changes nothing where it is pressed, and that Orca echoes: what was said
    before its echo is all that the keys before it caused."""
    press(speech, key)
    speech.wait(repr(key.lower()), lambda said: [s for s in said if s.strip() == key.lower()])


def focus_window():
    """No window manager on this display gives the main window back the keyboard after
    a dialog; xdotool does what one would, and waits until the window has it."""
    xdotool("search", "--onlyvisible", "--name", "^Talvo$", "windowfocus", "--sync")


class Log:
    """A log a program writes as it goes: the lines after a mark that hold a text."""

    def __init__(self, path):
        self.path = path

    def size(self):
        return os.path.getsize(self.path)

    def since(self, offset, text):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            f.seek(offset)
            return [line.strip() for line in f if text in line]

    def block(self, offset, first):
        """The lines after offset from the first that holds `first` to the end of the event
        it begins ("^^^^^"), once that end is written; None until then."""
        with open(self.path, encoding="utf-8", errors="replace") as f:
            f.seek(offset)
            lines = [line.strip() for line in f]
        at = next((i for i, line in enumerate(lines) if first in line), None)
        if at is None:
            return None
        end = next((i for i in range(at + 1, len(lines)) if lines[i].startswith("^^^^^")), None)
        return lines[at:end + 1] if end is not None else None


# ------------------------------------------------------------------ the viewer's tree
def viewer():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Talvo":
            return app
    return None


def walk(node):
    if node is None:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i))


def find_page():
    """The viewer's page (the panel whose text is what the window shows), or None."""
    for node in walk(viewer()):
        if node.get_role_name() == "panel" and Atspi.Accessible.get_text_iface(node) is not None:
            return node
    return None


def page_named(name):
    def probe():
        page = find_page()
        return page if page is not None and page.get_name() == name else None

    def seen(_):
        page = find_page()
        return "the page %r" % (page.get_name() if page is not None else None)
    return harness.wait_until("the page to be the view %r" % name, probe, seen=seen,
                              errors=(GLib.Error,))


class Page:
    """The page's text as lines, and where each character shows."""

    def __init__(self, node):
        self.node = node
        text = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
        self.lines = text.split("\n")[:-1]
        self.starts = []
        at = 0
        for line in self.lines:
            self.starts.append(at)
            at += len(line) + 1

    def pane(self):
        e = self.node.get_extents(Atspi.CoordType.SCREEN)
        return e.x, e.y, e.width, e.height

    def extents(self, offset):
        e = Atspi.Text.get_character_extents(self.node, offset, Atspi.CoordType.SCREEN)
        return e.x, e.y, e.width, e.height

    def shows(self, offset):
        """Whether the character shows in the window (a character outside has no width)."""
        x, y, w, h = self.extents(offset)
        px, py, pw, ph = self.pane()
        return w > 0 and x < px + pw and x + w > px and y < py + ph and y + h > py

    def shown(self, line):
        """What of a line shows, from its first shown character to its last, without the
        blanks at its ends."""
        start = self.starts[line]
        marks = [self.shows(start + i) for i in range(len(self.lines[line]))]
        if True not in marks:
            return ""
        first, last = marks.index(True), len(marks) - marks[::-1].index(True)
        return self.lines[line][first:last].strip()

    def line_shows(self, line):
        return self.shows(self.starts[line])

    def top_shown(self):
        """The first line with a character that shows."""
        for i in range(len(self.lines)):
            if self.shown(i):
                return i
        return None


def read_page():
    return harness.wait_until("the page to be read", lambda: Page(find_page()) if find_page() else None,
                              errors=(GLib.Error,))


def double_click(name):
    """A double-click on the link `name` where the page shows it."""
    def link():
        for node in walk(viewer()):
            if node.get_role_name() == "link" and node.get_name() == name:
                return node
        return None
    found = harness.wait_until("the link %r on the accessibility bus" % name, link, errors=(GLib.Error,))
    e = Atspi.Component.get_extents(found, Atspi.CoordType.SCREEN)
    check(e.width > 0 and e.height > 0, "the link %r shows nowhere: %r" % (name, (e.x, e.y, e.width, e.height)))
    xdotool("mousemove", str(e.x + e.width // 2), str(e.y + e.height // 2))
    xdotool("click", "--repeat", "2", "--delay", "80", "1")


# ------------------------------------------------------------------ the data
def team_record(datafile, team):
    """A team's "Bowl Record: W-L-T" as its view counts it: its first game of each
    season, scored games only, the scores compared as signed values."""
    wins = losses = ties = 0
    for season in range(1980, 2000):
        game = next((g for g in games_of(datafile) if g["season"] == season
                     and team in (g["team1"], g["team2"])), None)
        if game is None or (game["score1"] == 0 and game["score2"] == 0):
            continue
        own, theirs = ((game["score1"], game["score2"]) if game["team1"] == team
                       else (game["score2"], game["score1"]))
        wins, losses, ties = wins + (own > theirs), losses + (own < theirs), ties + (own == theirs)
    return "Bowl Record: %d-%d-%d" % (wins, losses, ties)


def lists_of(datafile):
    """The Bowl and Team dialogs' lists: the names in the catalogue's order (as bytes)."""
    games = games_of(datafile)
    order = lambda n: n.encode("cp850")
    return (sorted({g["bowl"] for g in games}, key=order),
            sorted({g[t] for g in games for t in ("team1", "team2")}, key=order))


def game_line(row):
    """A game as its row reads: date, bowl, winner, score, loser, score ("vs" instead of
    the scores of a game not yet played)."""
    if len(row) == 6:
        return " ".join([row[0], row[1], row[2], row[4], row[3], row[5]])
    return " ".join([row[0], row[1], row[2], "vs", row[3]])


# ------------------------------------------------------------------ keys and the reader
# Qt waits this long for the reader's answer to a key before it gives the key to the
# window itself and prints a keyEventError line.
QT_KEY_WAIT = 0.100
# A run is quiet when the reader answered every key within half of that, as seen on the
# bus: no wait could have run out, and no keyEventError line may appear.
QUIET = QT_KEY_WAIT / 2


def key_answers(path):
    """How long each key the viewer passed to the reader waited for its answer (None: no
    answer), from dbus-monitor's record: each call's time against its answer's."""
    calls, answers = {}, {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            field = line.rstrip("\n").split("\t")
            if field[0] == "mc" and field[-1] == "NotifyListenersSync":
                calls[(field[3], field[2])] = float(field[1])
            elif field[0] in ("mr", "err") and len(field) >= 6:
                answers.setdefault((field[4], field[5]), float(field[1]))
    return [answers[k] - t if k in answers else None for k, t in calls.items()]


def check_key_answers(program_log, keys):
    """No keyEventError line in a quiet run; in any run, no more of them than keys the
    reader was seen to be slow on. A busy run is named: Qt gave those keys to the window
    as well."""
    with open(program_log, encoding="utf-8", errors="replace") as f:
        errors = [line.strip() for line in f if "keyEventError" in line]
    waits = key_answers(keys)
    check(waits, "the bus shows no key passed to the reader")
    slow = [w for w in waits if w is None or w >= QUIET]
    slowest = max((w for w in waits if w is not None), default=0)
    check(len(errors) <= len(slow),
          "Qt's wait for the reader ran out on %d keys, but the reader was slow (%d ms or more)"
          " on only %d of %d: %r" % (len(errors), QUIET * 1000, len(slow), len(waits), errors[:3]))
    if not slow:
        check(not errors, "the reader answered all %d keys within %d ms, yet Qt's wait ran out: %r"
              % (len(waits), QUIET * 1000, errors[:3]))
        step("quiet run: the reader answered all %d keys within %d ms (slowest %.1f ms), no"
             " keyEventError" % (len(waits), QUIET * 1000, slowest * 1000))
    elif errors:
        note("Qt's bridge gave %d keys to the window as well, the reader having answered %d of %d"
             " keys in %d ms or more (slowest %s); the viewer's output: %r" % (
                 len(errors), len(slow), len(waits), QUIET * 1000,
                 "unanswered" if None in slow else "%.0f ms" % (slowest * 1000), errors[:3]))


# ------------------------------------------------------------------ steps
def dialog_closed(speech, page):
    """Escape closes the dialog; the main window's page is named again."""
    press(speech, "Escape")
    speech.wait_for("%s panel" % page)
    focus_window()


def type_text(speech, text):
    """Typed one character at a time, each echoed before the next."""
    for c in text:
        speech.set_mark()
        xdotool("type", c)
        speech.wait(repr(c), lambda said: [s for s in said if s.strip().startswith(c)])


def choose(speech, orca_log, names, target, field):
    """The target chosen in a dialog's list of names (in their order) as a person does
    it without a mouse: its first letter typed, which goes to the first name so begun,
    then Down until the target, each name heard before the next key. The dialog copies
    the name into its field: that done, Orca has taken the field's new text (its log
    shows it), so that what it does with it comes before the next key."""
    logged = orca_log.size()
    first = next(n for n in names if n[0] == target[0])
    speech.set_mark()
    xdotool("type", target[0])
    speech.wait_for("%s." % first)
    for name in names[names.index(first) + 1:names.index(target) + 1]:
        press(speech, "Down")
        speech.wait_for("%s." % name)
    taken = "Dequeued object:text-changed:insert [text | %s] (0,%d,%s)" % (field, len(target), target)
    harness.wait_until("Orca to take the field %r's new text %r" % (field, target),
                       lambda: orca_log.since(logged, taken),
                       seen=lambda _: "its log: %r" % orca_log.since(logged, "[text | %s]" % field)[-2:])


def bar(vertical):
    """The main window's vertical or horizontal scroll bar on the bus (the one taller
    than wide, or the other), or None."""
    for node in walk(viewer()):
        if node.get_role_name() == "scroll bar":
            e = node.get_extents(Atspi.CoordType.SCREEN)
            if (e.height > e.width) == vertical:
                return node
    return None


def scroll(speech, key, times):
    """The page scrolled with an arrow key, each press taken before the next: the bar
    moved, and the page painted where it moved to (a character of the first row that
    shows in the middle of the window moved with it)."""
    vertical = key in ("Up", "Down")
    scroll_bar = bar(vertical)
    check(scroll_bar, "the main window has no %s scroll bar on the bus" % (
        "vertical" if vertical else "horizontal"))
    for _ in range(times):
        page = read_page()
        px, _py, pw, _ph = page.pane()
        row = range(page.starts[2], page.starts[2] + len(page.lines[2]))
        middle = min(row, key=lambda o: abs(page.extents(o)[0] - (px + pw // 2)))

        def where():
            return Atspi.Value.get_current_value(scroll_bar), read_page().extents(middle)[:2]
        before = where()
        press(speech, key)
        harness.wait_until("%s to move the bar and the page" % key,
                           lambda: all(a != b for a, b in zip(where(), before)),
                           seen=lambda _: "the bar and the page at %r, as before %r" % (where(), before),
                           errors=(GLib.Error,))


def open_season(speech, year):
    """The season opened with the Year dialog; its name heard, the window has the keyboard.
    What was said from Enter on."""
    press(speech, "ctrl+y")
    speech.wait_for("Year: text")
    type_text(speech, str(year))
    press(speech, "Return")
    start = speech.mark
    speech.wait_for("%d season panel" % year)
    focus_window()
    return start


def heard_once(speech, start, text, what):
    """What was said from start up to the mark, holding text once."""
    heard = speech.lines()[start:speech.mark]
    check(sum(s.count(text) for s in heard) == 1, "%s: Orca did not say %r once: %r" % (what, text, heard))
    return heard


def field_read(speech, orca_log, logged, label, text):
    """What Orca says of a dialog's field as it takes the focus: its name, then its text,
    selected ("Year: text.", "19 selected."), the text whole. Where Orca takes the text
    events the field sent before the focus reached it only once it has the focus, it
    takes the field for its focus already and says no name, only the text (no wait can
    prevent that: the viewer sends them at once); the case is named, with the focus event
    from Orca's log, and what was said of the text must be whole."""
    name = "%s text." % label
    focused = "Dequeued object:state-changed:focused [text | %s] (1," % label

    def heard(said):
        if name in said:
            after = [s for s in said[said.index(name) + 1:] if s.endswith("selected.")]
            return after[:1]
        block = orca_log.block(logged, focused)
        return block and any("existing locusOfFocus" in line for line in block) and ["unnamed"]
    said = speech.wait("%r and its text, or its log to show the field taken unnamed" % name, heard)
    if said != ["unnamed"]:
        check(said == ["%s selected." % text], "the field %r was read as %r, not %r" % (
            label, said, text + " selected."))
        return
    shown = [s.replace(" selected.", "").strip() for s in speech.since()]
    texts = [s for s in shown if s and text.startswith(s)]
    check(texts and all(s == text for s in texts),
          "the field %r was read as %r, not %r whole" % (label, texts, text))
    note("Orca took the field %r for its focus before its focus event (it spoke its text %r"
         " from the field's events, then the focus event: %r)" % (
             label, texts, [line for line in orca_log.block(logged, focused)
                            if "existing locusOfFocus" in line][:1]))


def entry_fields_whole(speech, orca_log, datafile):
    step("the Year dialog's field is read whole: 19")
    logged = orca_log.size()
    press(speech, "ctrl+y")
    field_read(speech, orca_log, logged, "Year:", "19")
    dialog_closed(speech, "Talvorama")

    bowls, teams = lists_of(datafile)
    for key, dialog, names, name, label in (("ctrl+b", "Bowl", bowls, "Rose", "Bowl:"),
                                            ("ctrl+t", "Team", teams, "Iowa", "Team:")):
        step("the %s dialog's field, after choosing %s in its list, is read whole" % (dialog, name))
        press(speech, key)
        speech.wait_for("List with")
        choose(speech, orca_log, names, name, label)
        logged = orca_log.size()
        press(speech, "shift+Tab")
        field_read(speech, orca_log, logged, label, name)
        dialog_closed(speech, "Talvorama")


def help_and_about(speech):
    step("Help: its lines as they show, each key hint with its line")
    press(speech, "F1")
    said = " ".join(speech.wait_for("OK push button"))
    expected = ["Talvorama Help dialog", "Displaying Bowl Games", "-   by year (ctrl-y)",
                "-   by bowl (ctrl-b)", "-   by team (ctrl-t)", "Navigating with the Mouse",
                "Adding New Bowl Games", "follow the format conventions in the file."]
    at = [said.find(text) for text in expected]
    check(-1 not in at and at == sorted(at), "Help said %r; not in order: %r" % (
        said, [t for t, a in zip(expected, at) if a < 0] or expected))
    dialog_closed(speech, "Talvorama")

    step("About: its texts when it opens")
    press(speech, "ctrl+a")
    said = speech.wait_for("OK push button")
    check(any("Talvo dialog" in s and "TALVO" in s and "Talvorama" in s for s in said),
          "when About opened Orca said %r, not its texts TALVO and Talvorama" % said)
    dialog_closed(speech, "Talvorama")


def refusal_once(speech):
    step("a season without games: the refusal said once")
    press(speech, "ctrl+y")
    speech.wait_for("Year: text")
    type_text(speech, "1979")
    press(speech, "Return")
    said = speech.wait_for("OK push button")
    alert = said[next(i for i, s in enumerate(said) if "alert 1979" in s):]
    check(sum("No bowl games on file for this year" in s for s in alert) == 1,
          "the refusal was said as %r" % alert)
    press(speech, "Return")
    speech.wait_for("Talvorama panel")
    focus_window()


def team_record_and_links(speech, orca_log, datafile):
    record = team_record(datafile, "Iowa")
    step("Iowa's record, %r, reached by the keys that reach the links" % record)
    teams = lists_of(datafile)[1]
    press(speech, "ctrl+t")
    speech.wait_for("List with")
    choose(speech, orca_log, teams, "Iowa", "Team:")
    press(speech, "Return")
    speech.wait_for("Iowa panel")
    focus_window()
    press(speech, "shift+Tab")  # no focus yet: the last place Tab reaches
    speech.wait_for(record)
    first = min((g for g in games_of(datafile) if "Iowa" in (g["team1"], g["team2"])),
                key=lambda g: g["season"])
    press(speech, "Tab")  # round to the first link: the first season's year
    speech.wait_for("%d link" % first["season"])
    press(speech, "shift+Tab")
    speech.wait_for(record)
    # Where Am I on the record (Enter, should Qt give the key to the window too, opens
    # nothing there).
    said = command(speech, "KP_Enter", record)
    step("Where Am I on it: %r" % said)

    bowl = first["bowl"]
    step("the %s Bowl's seasons are links named without the colon drawn after them" % bowl)
    rose = [g for g in games_of(datafile) if g["bowl"] == bowl]
    press(speech, "Tab")  # the first season's year
    speech.wait_for("link")
    press(speech, "Tab")  # its bowl
    speech.wait_for("%s link" % bowl)
    press(speech, "Return")
    speech.wait_for("%s Bowl results panel" % bowl)
    press(speech, "Tab")
    said = speech.wait_for("link")
    check(said[-1].startswith("%d link" % rose[0]["season"]),
          "Tab to the bowl view's first season said %r, not '%d link'" % (said, rose[0]["season"]))


def flat_review(speech, year):
    step("flat review of the page scrolled down: its top line is the first that shows")
    scroll(speech, "Down", 3)
    page = read_page()
    top = page.lines[page.top_shown()]
    # Review the current word: a key the window does nothing with, should it get it too.
    said = command(speech, "KP_Begin", top.split()[0])
    check(said[-1].strip() == top.split()[0], "flat review's first word was %r, not %r of the top"
          " line %r" % (said[-1], top.split()[0], top))
    command(speech, "KP_Subtract", "Leaving flat review")
    scroll(speech, "Up", 3)

    step("flat review of the page scrolled sideways reads only what shows")
    scroll(speech, "Right", 3)
    page = read_page()
    check(not page.shows(page.starts[2]), "scrolled sideways, the first row's date still shows: %r"
          % page.shown(2))
    lines = [page.shown(i) for i in range(3)]
    check(all(lines), "what shows of the top lines: %r" % lines)
    # At the top of the page Up and Page Up, should the window get them too, move nothing.
    heard = [command(speech, "KP_Up", lines[0])[-1]]
    heard += [command(speech, "KP_Page_Up", lines[1])[-1], command(speech, "KP_Page_Up", lines[2])[-1]]
    check([h.strip() for h in heard] == lines, "flat review read %r where the window shows %r"
          % (heard, lines))
    check(page.lines[2] != lines[2], "the first row %r shows whole: the page did not scroll" % lines[2])
    command(speech, "KP_Subtract", "Leaving flat review")
    scroll(speech, "Left", 3)
    step("flat review read %r" % heard)


def in_order(texts, said):
    """How many of texts were said in order, from the first on: each found in what was
    said (its lines joined, blanks as one) after the one before it. The speech server
    says a line apart at a full stop inside it ("Mississippi St.")."""
    joined = " ".join(" ".join(said).split())
    at, count = 0, 0
    for text in texts:
        at = joined.find(" ".join(text.split()), at)
        if at < 0:
            break
        count += 1
    return count


def say_all_stall(orca_log, logged, speech_log):
    """Where Say All went no further: the last line Orca gave the speech server, and
    the end of it that the server then sent back, from the two programs' logs; None
    where the logs do not show that (the end not sent)."""
    lines = orca_log.since(logged, "DEFAULT SAY ALL:")
    if not lines:
        return None
    text = lines[-1].split("'")[1]
    with open(speech_log, encoding="utf-8", errors="replace") as f:
        log = f.read().splitlines()
    sent = [i for i, line in enumerate(log) if "Command sent to output module" in line
            and text.split()[-1] in line and text.split()[0] in line]
    ends = [line.strip() for line in log[sent[-1]:] if "REPLY:|702-" in line] if sent else []
    return (text, ends[0]) if ends else None


def say_all(speech, orca_log, speech_log, datafile, year):
    games = [game_line(r) for r in season_rows(datafile, year)]
    step("Say All reads every game of %d, the page following it to its last line" % year)
    open_season(speech, year)
    echoed(speech, "Escape")  # no focused name: changes nothing
    page = read_page()
    last = len(page.lines) - 1
    check(not page.line_shows(last), "the last line of %d shows before Say All: %r" % (year, page.lines))
    logged = orca_log.size()
    command(speech, "KP_Add", "%d TALVORAMA" % year)  # '+' does nothing in the window
    start = speech.mark
    # Orca reads on line by line, and puts the caret at the end of each line it has read
    # once the speech server says the line has been spoken.
    try:
        harness.wait_until("Orca to read every game of %d" % year,
                           lambda: in_order(games, speech.since(start)) == len(games),
                           seen=lambda _: "Orca said %r" % speech.since(start)[-3:])
        line = last
    except harness.Failure:
        stall = say_all_stall(orca_log, logged, speech_log)
        if stall is None:
            raise
        # The speech server sent the end of the last line Orca gave it; Orca's speech
        # client, which registers for the end only once the line is queued, dropped it.
        note("Say All went no further than %r: the speech server sent its end (its log: %r),"
             " which Orca's speech client never passed on" % stall)
        line = next(i for i, text in enumerate(read_page().lines) if text == stall[0]) - 1
    read = in_order(games, speech.since(start))
    check(read >= line - 1, "Say All read %d games, up to the line %d" % (read, line))

    def caret_line():
        page = find_page()
        caret = Atspi.Text.get_caret_offset(page) if page is not None else -1
        return caret >= 0 and max(i for i, s in enumerate(read_page().starts) if s <= caret)
    harness.wait_until("the caret on the line %d, which Say All read last" % line,
                       lambda: caret_line() == line, seen=lambda _: "line %r" % caret_line(),
                       errors=(GLib.Error,))
    page = read_page()
    check(page.line_shows(line), "Say All read %r last, which the window does not show" % page.lines[line])
    step("Say All read %d games; the window shows %r, where it stopped" % (read, page.lines[line]))


def double_click_names_the_view(speech, orca_log, datafile, year):
    rows = season_rows(datafile, year)
    bowl = rows[0][1]
    step("a double-click on %r, the season opened anew, opens its view, named once" % bowl)
    open_season(speech, year)
    echoed(speech, "Escape")  # no focused name: changes nothing
    name = bowl + " Bowl results"
    logged = orca_log.size()
    speech.set_mark()
    double_click(bowl)
    start = speech.mark
    page_named(name)
    # No key until Orca has said the name or its log shows it taken unsaid: a key pressed
    # while the name is on its way to the speech server stops it unspoken.
    unsaid = "to [panel | %s]. Notify: False" % name
    taken = harness.wait_until("Orca to say %r or to take the page unsaid" % name, lambda: (
        [s for s in speech.lines()[start:] if name in s] or orca_log.since(logged, unsaid)),
        seen=lambda _: "Orca said %r" % speech.lines()[start:])
    echoed(speech, "Escape")
    heard = [s for s in speech.lines()[start:speech.mark] if s.strip() != "escape"]
    if any(name in s for s in heard):
        heard_once(speech, start, name, "after the double-click")
    else:
        note("after the double-click Orca made the new page its focus unannounced, having taken"
             " the second press after the page's focus: %r" % taken[0])


def menu_bar(speech):
    items = ("Options", "Exit", "F1=Help")
    for opener in ("F10", "alt"):
        step("%s, then Right and Left along the menu bar: each item named as it is reached" % opener)
        press(speech, opener)
        heard = [speech.wait_for("Options")[-1]]
        # Back on Options with its menu open (as it was left), Orca names the menu's
        # first item, the one that has the keyboard, the menu "expanded".
        for key, item in (("Right", "Exit"), ("Right", "F1=Help"), ("Right", "Options|Year"),
                          ("Left", "F1=Help"), ("Left", "Exit")):
            press(speech, key)
            names = item.split("|")
            said = speech.wait("%s (or a panel's name)" % " or ".join(names), lambda said: [
                s for s in said if any(n in s for n in names) or "panel" in s])
            check(any(n in said[0] for n in names), "%s to %s: Orca said %r" % (key, item, said[0]))
            heard.append(said[0])
        # Escape leaves the bar; where the item's menu was open, it closes that first and
        # the bar names its item again, and a second Escape leaves the bar.
        press(speech, "Escape")
        said = speech.wait("the page or the bar's item", lambda said: [
            s for s in said if "Talvorama panel" in s or any(i in s for i in items)])
        if "Talvorama panel" not in said[0]:
            press(speech, "Escape")
            speech.wait_for("Talvorama panel")
        step("%s: %r" % (opener, heard))


def main():
    part, datafile, spoken, program_log, keys, debug_log, speech_log = sys.argv[1:8]
    # One call to the viewer may take long on a busy machine (libatspi's own limit is
    # 0.8 s).
    Atspi.set_timeout(60000, 60000)
    speech = Speech(spoken)
    orca_log = Log(debug_log)
    step("the viewer's title screen named")
    speech.wait_for("Talvorama panel")
    focus_window()
    if part == "menu bar":
        menu_bar(speech)
    else:
        year = 1987
        check(season_rows(datafile, year), "the data file has no games of %d" % year)
        entry_fields_whole(speech, orca_log, datafile)
        help_and_about(speech)
        refusal_once(speech)
        team_record_and_links(speech, orca_log, datafile)
        step("the season %d opened, named once" % year)
        start = open_season(speech, year)
        echoed(speech, "Escape")  # no focused name: changes nothing
        heard_once(speech, start, "%d season" % year, "after Ctrl+Y, %d, Enter" % year)
        flat_review(speech, year)
        say_all(speech, orca_log, speech_log, datafile, 1999)
        double_click_names_the_view(speech, orca_log, datafile, year)

    step("Ctrl+X ends the viewer")
    press(speech, "ctrl+x")
    harness.wait_until("the viewer's window to go", lambda: subprocess.run(
        ["xdotool", "search", "--name", "^Talvo$"], stdout=subprocess.DEVNULL).returncode != 0)
    check_key_answers(program_log, keys)


if __name__ == "__main__":
    harness.run(main)
