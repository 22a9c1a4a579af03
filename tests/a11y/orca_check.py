"""What a person using Orca hears of the viewer, key by key.

Run by orca_test.sh with Orca and the viewer running on DATAFILE and everything spoken
written to SPOKEN, one message a line (orca_check.py DATAFILE SPOKEN PROGRAM_LOG). Keys
go in with xdotool; after each, the check waits for what Orca says to it. Every check
that fails ends the run with status 1, saying what was heard.
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_check import season_rows  # noqa: E402

TIMEOUT = 60.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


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


def focus_window():
    # No window manager on this display gives the window back the keyboard after a
    # dialog; xdotool does what one would.
    xdotool("search", "--onlyvisible", "--name", "^Talvo$", "windowfocus")


def find_page():
    """The viewer's page on the accessibility bus, where its text shows the screen."""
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
                if node.get_role_name() == "panel" and Atspi.Accessible.get_text_iface(node):
                    return node
                stack.extend(node.get_child_at_index(k) for k in range(node.get_child_count()))
        time.sleep(0.1)
    raise Failure("the viewer's page is not on the accessibility bus")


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


def game_line(row):
    """A game as its row reads: date, bowl, winner, score, loser, score ("vs" instead of
    the scores of a game not yet played)."""
    if len(row) == 6:
        return " ".join([row[0], row[1], row[2], row[4], row[3], row[5]])
    return " ".join([row[0], row[1], row[2], "vs", row[3]])


def main():
    datafile, spoken, program_log = sys.argv[1:4]
    speech = Speech(spoken)
    games = [game_line(r) for r in season_rows(datafile, 1987)]
    check(games, "the data file has no games of 1987")

    speech.wait_for("Talvorama")
    focus_window()

    # The Year dialog, 1987 typed (each digit echoed before the next), Enter: the view's
    # name, once.
    press(speech, "ctrl+y")
    speech.wait_for("Year:")
    for digit in "1987":
        speech.set_mark()
        xdotool("type", digit)
        speech.wait(repr(digit), lambda said: [s for s in said if s.strip().startswith(digit)])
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
    command(speech, "KP_Add", "TALVORAMA")
    speech.wait("every game of 1987", lambda said: all(g in said for g in games))
    heard = speech.since()
    check([line for line in heard if line in games] == games,
          "Say All read the games as %r" % [line for line in heard if line in games])
    print("orca: Say All read %d games of 1987, the first %r" % (len(games), games[0]))
    press(speech, "Escape")  # nothing more to read; ends Say All if it is still going

    # Tab: the first game's name with its whole row; Where Am I: the row again.
    press(speech, "Tab")
    speech.wait_for(games[0])
    print("orca: after Tab: %r" % speech.since())
    command(speech, "KP_Enter", games[0])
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
    for _ in range(3):
        xdotool("key", "Down")
    wait_until("the title to scroll out of the window", lambda: title_shows() is False)
    command(speech, "KP_Up", "")
    top = speech.wait("the line at the top", lambda said: [s for s in said if "Date Bowl" in s
                                                           or "TALVORAMA" in s or "/" in s])
    check(top[0] == "Date Bowl Game Result",
          "scrolled three lines down, flat review's line is %r, not the header" % top[0])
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

    # n once more, heard once; then the viewer ends (Ctrl+X).
    press(speech, "n")
    speech.wait_for("1988 season")
    press(speech, "ctrl+x")
    wait_until("the viewer to end", lambda: subprocess.run(
        ["xdotool", "search", "--name", "^Talvo$"], stdout=subprocess.DEVNULL).returncode != 0)

    with open(program_log, encoding="utf-8", errors="replace") as f:
        errors = [line for line in f if "keyEventError" in line]
    if errors:
        load = os.getloadavg()[0] / (os.cpu_count() or 1)
        # Qt gives the reader 100 ms to answer each key: on a busy machine it may not.
        check(load > 0.5, "the reader's answers to %d keys timed out: %r" % (len(errors), errors[:3]))
        print("orca: %d keys waited longer than Qt waits for the reader (machine busy: load %.1f a CPU)"
              % (len(errors), load))
    print("orca: all checks passed")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("orca: FAILED: %s" % failure, file=sys.stderr)
        sys.exit(1)
