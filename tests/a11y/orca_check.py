"""What a person using Orca hears of the viewer, key by key.

Run by orca_test.sh with Orca and the viewer running on DATAFILE and everything spoken
written to SPOKEN, one message a line (orca_check.py DATAFILE SPOKEN PROGRAM_LOG KEYS
ORCA_LOG; KEYS is dbus-monitor's record of the accessibility bus, ORCA_LOG Orca's debug
log). Keys go in with xdotool; after each, the check waits for what Orca says to it.
Every check that fails ends the run with status 1, saying what was heard.
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_check import Failure, check, season_rows  # noqa: E402

TIMEOUT = 60.0


class Speech:
    """The lines spoken so far, and a mark: what was said after it."""

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def lines(self):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]

    def since(self):
        return self.lines()[self.mark:]

    def set_mark(self):
        self.mark = len(self.lines())

    def wait(self, what, found, timeout=TIMEOUT):
        """Waits until found(lines said since the mark) gives something true."""
        end = time.monotonic() + timeout
        while True:
            said = self.since()
            value = found(said)
            if value:
                return value
            if time.monotonic() > end:
                raise Failure("Orca never said %s; after the last key it said %r" % (what, said))
            time.sleep(0.05)

    def wait_going(self, what, found):
        """Waits until found(lines said since the mark) gives something true while Orca
        goes on speaking: the deadline is reckoned from the last new line."""
        end, count = time.monotonic() + TIMEOUT, -1
        while True:
            said = self.since()
            value = found(said)
            if value:
                return value
            if len(said) != count:
                end, count = time.monotonic() + TIMEOUT, len(said)
            elif time.monotonic() > end:
                raise Failure("Orca stopped before it said %s; after the last key it said %r" % (what, said))
            time.sleep(0.05)

    def wait_for(self, text, timeout=TIMEOUT):
        return self.wait(repr(text), lambda said: [s for s in said if text in s], timeout)


def xdotool(*args):
    subprocess.run(["xdotool"] + list(args), check=True, stdout=subprocess.DEVNULL)


def press(speech, key):
    """A key pressed and released; what is said after it is what it caused."""
    speech.set_mark()
    xdotool("key", key)


def command(speech, key, text):
    """One of Orca's own keys, held until Orca has begun to answer with `text`, as a
    hand holds a key for a moment: its release then finds Orca free to take it."""
    speech.set_mark()
    xdotool("keydown", key)
    try:
        return speech.wait_for(text)
    finally:
        xdotool("keyup", key)


def key_errors(program_log):
    """How many keyEventError lines the viewer has printed: keys whose answer from the
    reader Qt waited for in vain, and so gave to the window as well."""
    with open(program_log, encoding="utf-8", errors="replace") as f:
        return sum("keyEventError" in line for line in f)


def reader_command(speech, program_log, key, text, taken):
    """One of Orca's own keys, held until Orca answers with `text` (what is said), or
    None when the key reached the viewer too: Qt's wait for the reader ran out on it
    (a keyEventError line more) and taken() shows what the key did in the viewer."""
    before = key_errors(program_log)
    speech.set_mark()
    xdotool("keydown", key)
    try:
        said = speech.wait("%r, or %s reaching the viewer" % (text, key), lambda said: (
            [s for s in said if text in s] or (key_errors(program_log) > before and taken() and ["taken"])))
    finally:
        xdotool("keyup", key)
    return None if said == ["taken"] else said


def page_name():
    try:
        return find_page().get_name()
    except Exception:  # the page was being made anew
        return None


def type_year(speech, year):
    """The year typed into the Year dialog, each digit echoed before the next."""
    for digit in year:
        speech.set_mark()
        xdotool("type", digit)
        speech.wait(repr(digit), lambda said: [s for s in said if s.strip().startswith(digit)])


def open_season(speech, year):
    """The season opened with the Year dialog, once its name is heard; the window then
    has the keyboard."""
    press(speech, "ctrl+y")
    speech.wait_for("Year:")
    type_year(speech, str(year))
    press(speech, "Return")
    speech.wait_for("%d season" % year)
    focus_window()


def focus_window():
    # No window manager on this display gives the window back the keyboard after a
    # dialog; xdotool does what one would.
    xdotool("search", "--onlyvisible", "--name", "^Talvo$", "windowfocus")


def find_in_viewer(what, match):
    """The first object of the viewer on the accessibility bus for which match is true."""
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or app.get_name() != "Talvo":
                continue
            stack = [app]
            while stack:
                node = stack.pop()
                if node is None:
                    continue
                if match(node):
                    return node
                stack.extend(node.get_child_at_index(k) for k in range(node.get_child_count()))
        time.sleep(0.1)
    raise Failure("%s is not on the accessibility bus" % what)


def find_page():
    """The viewer's page, where its text shows the screen."""
    return find_in_viewer("the viewer's page", lambda node: node.get_role_name() == "panel"
                          and Atspi.Accessible.get_text_iface(node) is not None)


def double_click(name):
    """A double-click on the link `name` where the page shows it."""
    link = find_in_viewer("the link %r" % name,
                          lambda node: node.get_role_name() == "link" and node.get_name() == name)
    e = Atspi.Component.get_extents(link, Atspi.CoordType.SCREEN)
    check(e.width > 0 and e.height > 0, "the link %r shows nowhere: %r" % (name, (e.x, e.y, e.width, e.height)))
    xdotool("mousemove", str(e.x + e.width // 2), str(e.y + e.height // 2))
    xdotool("click", "--repeat", "2", "--delay", "80", "1")


def title_shows():
    """Whether the first line of the page (its title) shows in the window."""
    try:
        e = Atspi.Text.get_character_extents(find_page(), 0, Atspi.CoordType.SCREEN)
    except Exception:  # the page was being made anew
        return None
    return e.width > 0


def wait_until(what, probe):
    end = time.monotonic() + TIMEOUT
    while not probe():
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


class OrcaLog:
    """Orca's debug log, as far as Orca has written it out."""

    def __init__(self, path):
        self.path = path

    def size(self):
        return os.path.getsize(self.path)

    def since(self, offset, text):
        """The lines written after offset that hold text."""
        with open(self.path, encoding="utf-8", errors="replace") as f:
            f.seek(offset)
            return [line.strip() for line in f if text in line]


def heard_once(speech, start, name):
    """What was said from `start` up to the mark, checked to name `name` once."""
    heard = speech.lines()[start:speech.mark]
    check(sum(s.count(name) for s in heard) == 1, "Orca did not say %r once: %r" % (name, heard))
    return heard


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
    reader was seen to be slow on."""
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
        print("orca: quiet run: the reader answered all %d keys within %d ms (slowest %.1f ms),"
              " no keyEventError" % (len(waits), QUIET * 1000, slowest * 1000))
    else:
        print("orca: busy run: %d of %d keys waited %d ms or more for the reader (slowest %s);"
              " %d keyEventError lines" % (len(slow), len(waits), QUIET * 1000,
                                            "unanswered" if None in slow else "%.0f ms" % (slowest * 1000),
                                            len(errors)))


def game_line(row):
    """A game as its row reads: date, bowl, winner, score, loser, score ("vs" instead of
    the scores of a game not yet played)."""
    if len(row) == 6:
        return " ".join([row[0], row[1], row[2], row[4], row[3], row[5]])
    return " ".join([row[0], row[1], row[2], "vs", row[3]])


def main():
    datafile, spoken, program_log, keys, debug_log = sys.argv[1:6]
    speech = Speech(spoken)
    orca_log = OrcaLog(debug_log)
    games = [game_line(r) for r in season_rows(datafile, 1987)]
    check(games, "the data file has no games of 1987")

    speech.wait_for("Talvorama")
    focus_window()

    # The Year dialog, 1987 typed (each digit echoed before the next), Enter: the view's
    # name, once.
    press(speech, "ctrl+y")
    speech.wait_for("Year:")
    type_year(speech, "1987")
    press(speech, "Return")
    start = speech.mark
    speech.wait_for("1987 season")
    focus_window()
    press(speech, "Escape")  # no focused name: changes nothing, and is echoed
    speech.wait_for("escape")
    heard = speech.lines()[start:speech.mark]
    check(sum(s.count("1987 season") for s in heard) == 1, "after Enter Orca said %r" % heard)
    print("orca: after Ctrl+Y, 1987, Enter: %r" % heard)

    # Say All from the top: every game of the season, with both scores, row by row.
    # Orca reads the lines one by one from the viewer while it speaks; where it stops
    # before the end (on a busy machine a question to the viewer may go unanswered within
    # the time Orca gives it, and Orca's Say All ends there), Say All is started again
    # from the top, up to three times, each stop reported with what Orca's log shows.
    for attempt in range(1, 4):
        logged = orca_log.size()
        command(speech, "KP_Add", "TALVORAMA")
        try:
            speech.wait_going("every game of 1987", lambda said: all(g in said for g in games))
            break
        except Failure as stop:
            if attempt == 3:
                raise
            print("orca: attempt %d: %s; Orca's log: %r; Say All again" % (
                attempt, stop, orca_log.since(logged, "Error")[-5:] + orca_log.since(logged, "Exception")[-5:]))
            press(speech, "Escape")
            speech.wait_for("escape")
    heard = speech.since()
    check([line for line in heard if line in games] == games,
          "Say All read the games as %r" % [line for line in heard if line in games])
    print("orca: Say All read %d games of 1987, the first %r" % (len(games), games[0]))
    press(speech, "Escape")  # nothing more to read; ends Say All if it is still going

    # Tab: the first game's bowl with its whole row; Where Am I: the row again.
    rows = season_rows(datafile, 1987)
    press(speech, "Tab")
    speech.wait_for(rows[0][1] + " link")
    speech.wait_for(games[0])
    print("orca: after Tab: %r" % speech.since())
    # On a busy machine Qt's wait for Orca's answer to KP_Enter may run out: the viewer
    # then takes it as Enter and opens the framed name. The season is opened again and
    # the name framed, up to three times.
    for attempt in range(1, 4):
        said = reader_command(speech, program_log, "KP_Enter", games[0],
                              lambda: page_name() not in (None, "1987 season"))
        if said is not None:
            break
        print("orca: attempt %d: KP_Enter reached the viewer as Enter (Qt's wait for Orca ran"
              " out), which opened %r; the season again" % (attempt, page_name()))
        open_season(speech, 1987)
        press(speech, "Tab")
        speech.wait_for(games[0])
    check(said is not None, "Where Am I: KP_Enter reached the viewer each time")
    print("orca: Where Am I: %r" % speech.since())

    # n: the next season's name, once (counted up to the next key); p back: this one's.
    press(speech, "n")
    start = speech.mark
    speech.wait_for("1988 season")
    press(speech, "p")
    speech.wait_for("1987 season")
    heard = speech.lines()[start:speech.mark]
    check(sum(s.count("1988 season") for s in heard) == 1, "after n Orca said %r" % heard)
    print("orca: after n: %r; after p: %r" % (heard, speech.since()))

    # Flat review of the screen: its current line is the top line the window shows; it
    # follows the page scrolled down three lines and back.
    command(speech, "KP_Up", "1987 TALVORAMA")
    command(speech, "KP_Subtract", "Leaving flat review")
    # On a busy machine Qt's wait for Orca's answer to KP_Up may run out: the viewer then
    # takes it as Up too and scrolls. Then the page goes back to the top and the step is
    # made again, up to three times.
    for attempt in range(1, 4):
        for _ in range(3):
            xdotool("key", "Down")
        wait_until("the title to scroll out of the window", lambda: title_shows() is False)
        before = key_errors(program_log)
        command(speech, "KP_Up", "")
        top = speech.wait("the line at the top", lambda said: [s for s in said if "Date Bowl" in s
                                                               or "TALVORAMA" in s or "/" in s])
        if top[0] == "Date Bowl Game Result":
            break
        check(key_errors(program_log) > before,
              "scrolled three lines down, flat review's line is %r, not the header" % top[0])
        print("orca: attempt %d: KP_Up reached the viewer as Up (Qt's wait for Orca ran out);"
              " flat review read %r; from the top again" % (attempt, top[0]))
        command(speech, "KP_Subtract", "Leaving flat review")
        for _ in range(3):
            xdotool("key", "Up")
        wait_until("the title to scroll back in", lambda: title_shows() is True)
    check(top[0] == "Date Bowl Game Result", "flat review: KP_Up reached the viewer each time")
    command(speech, "KP_Subtract", "Leaving flat review")
    for _ in range(3):
        xdotool("key", "Up")
    wait_until("the title to scroll back in", lambda: title_shows() is True)
    command(speech, "KP_Up", "1987 TALVORAMA")
    command(speech, "KP_Subtract", "Leaving flat review")
    print("orca: flat review read the top line, scrolled and back")

    # F10: the menu bar; its items with their keys.
    press(speech, "F10")
    speech.wait_for("Options")
    press(speech, "Down")
    item = speech.wait_for("Ctrl+Y")
    check(any("Year" in s for s in item), "the Ctrl+Y item is %r" % item)
    press(speech, "Escape")  # the pull-down closes: back on the bar
    speech.wait_for("Options")
    press(speech, "Escape")  # the bar gives the keyboard back to the page
    speech.wait_for("1987 season")
    print("orca: F10 and the menu: %r" % item)

    # Tab alone, on a season opened anew, through every name: each name is spoken with
    # its whole row; each row counted once, where Tab reaches its bowl.
    open_season(speech, 1987)
    tabbed = []
    for i, row in enumerate(rows):
        for k, name in enumerate(row[1:4]):
            press(speech, "Tab")
            speech.wait_for(name + " link")
            row = speech.wait_for(games[i])
            if k == 0:
                tabbed += row
    print("orca: Tab alone read %d games of 1987, the last %r" % (len(tabbed), tabbed[-1]))

    # A jump by keyboard: Enter on the focused name (the last game's loser) opens that
    # team's view, named once (counted up to the next key).
    team = rows[-1][3]
    press(speech, "Return")
    start = speech.mark
    speech.wait_for(team + " panel")
    press(speech, "Escape")
    speech.wait_for("escape")
    print("orca: after Enter on %r: %r" % (team, heard_once(speech, start, team)))

    # A jump by mouse: a double-click on the first game's bowl, in the season opened
    # anew, opens the bowl's view, named once. Orca 43, when it gets to a press of a
    # mouse button, makes the focused object under the pointer its focus without a word.
    # It has the presses from the registry and the new view's focus from the viewer, and
    # on a busy machine it may get to the second press only once the new view is there
    # and focused: the page's focus is then no news to it, and the name goes unsaid.
    # That is counted as heard only where Orca's log shows it (its focus moved to the
    # new page, unannounced, before the page's own focus event came).
    open_season(speech, 1987)
    press(speech, "Escape")  # no focused name: changes nothing, and is echoed
    speech.wait_for("escape")
    bowl = rows[0][1] + " Bowl results"
    logged = orca_log.size()
    speech.set_mark()
    double_click(rows[0][1])
    start = speech.mark
    wait_until("the page to be the view of %r" % bowl, lambda: find_page().get_name() == bowl)
    # No key until Orca has said the name or its log shows it taken unsaid: a key
    # pressed while the name is on its way to the speech server stops it unspoken.
    unsaid = "to [panel | %s]. Notify: False" % bowl
    end = time.monotonic() + TIMEOUT
    taken = []
    while not any(bowl in s for s in speech.lines()[start:]) and time.monotonic() < end:
        taken = orca_log.since(logged, unsaid)
        if taken:
            break
        time.sleep(0.05)
    # Orca writes its log out in blocks, and each echoed key writes more of it.
    for _ in range(20):
        if taken or any(bowl in s for s in speech.lines()[start:]):
            break
        press(speech, "Escape")
        speech.wait_for("escape")
        taken = orca_log.since(logged, unsaid)
    press(speech, "Escape")  # what was said up to its echo is what the jump made
    speech.wait_for("escape")
    heard = [s for s in speech.lines()[start:speech.mark] if s.strip() != "escape"]
    if not any(bowl in s for s in heard):
        check(taken, "after a double-click on %r Orca said %r, and its log shows no reason; what it"
              " sent to speech: %r" % (rows[0][1], heard, orca_log.since(logged, "SPEECH OUTPUT")))
        print("orca: after a double-click on %r Orca made the new page its focus unannounced,"
              " on the second press: %r" % (rows[0][1], taken[0]))
    else:
        check(sum(s.count(bowl) for s in heard) == 1, "Orca did not say %r once: %r" % (bowl, heard))
        print("orca: after a double-click on %r: %r" % (rows[0][1], heard))

    # A refused year: 1979 has no games; once its box is closed, the title screen is
    # named once.
    press(speech, "ctrl+y")
    speech.wait_for("Year:")
    type_year(speech, "1979")
    press(speech, "Return")
    box = speech.wait_for("No bowl games on file")
    press(speech, "Return")
    start = speech.mark
    speech.wait_for("Talvorama")
    focus_window()
    press(speech, "Escape")
    speech.wait_for("escape")
    print("orca: the refusal %r, then: %r" % (box, heard_once(speech, start, "Talvorama")))

    # The viewer ends (Ctrl+X).
    press(speech, "ctrl+x")
    wait_until("the viewer to end", lambda: subprocess.run(
        ["xdotool", "search", "--name", "^Talvo$"], stdout=subprocess.DEVNULL).returncode != 0)

    check_key_answers(program_log, keys)
    print("orca: all checks passed")

if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("orca: FAILED: %s" % failure, file=sys.stderr)
        sys.exit(1)
