#!/usr/bin/env python3
"""talvo-check --csv and --json read back as a spreadsheet or a script would, and
--from-csv, the way back.

Usage: export_roundtrip.py TALVO_CHECK BUNDLED_DATA

A small file with the awkward cases (names with commas, quotes and code page 850
letters, a tie, a game not played, the second side winning, a date that is no
calendar date, the games of January 2000) must come back with exactly the values
written below; the bundled data must come back as the games its lines hold, read
here by their columns. The CSV of the bundled data, written back by --from-csv,
loads to the same catalogue; so does an untidy file to the same games, in order;
and a spreadsheet's edit of the CSV gives a file with the added game in it.
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import check  # noqa: E402

CHECK, BUNDLED = sys.argv[1], sys.argv[2]
HEADER = ["season", "date", "bowl", "winner", "winner_score", "loser", "loser_score", "played"]


def line(bowl, date, team1, score1, team2, score2):
    """One game in the file's columns, as bytes in code page 850."""
    text = f"{bowl:<16}{date:<8} {team1:<16} {score1:>2} {team2:<16} {score2:>2}".rstrip()
    return text.encode("cp850") + b"\n"


def run_bytes(*args):
    done = subprocess.run([CHECK, *args], capture_output=True)
    check(done.returncode == 0 and not done.stderr,
          f"talvo-check {args}: exit 0 and nothing on standard error, not {done.returncode}, {done.stderr!r}")
    return done.stdout


def run(*args):
    return run_bytes(*args).decode("utf-8")


def season_of(month, year):
    """The season of a date as the file writes it (a two-digit year): a game in January
    or February counts to the year before; the year 00 is 2000 in January and
    February, so season 1999, and 1900 otherwise."""
    if year == 0 and month < 3:
        return 1999
    return 1900 + year - (1 if month < 3 else 0)


def calendar_year(month, year):
    return 2000 if year == 0 and month < 3 else 1900 + year


def read_csv(text):
    rows = list(csv.reader(io.StringIO(text, newline="")))
    check(rows and rows[0] == HEADER, f"the CSV's header is {HEADER}, not {rows[:1]}")
    return [tuple(r) for r in rows[1:]]


def json_as_csv_values(text):
    """The JSON objects as the CSV gives them: numbers as text, null as empty."""
    out = []
    for item in json.loads(text):
        check(list(item) == HEADER, f"the JSON's keys are {HEADER}, not {list(item)}")
        for key in ("season", "winner_score", "loser_score"):
            check(item[key] is None or type(item[key]) is int, f"the JSON's {key} {item[key]!r} is a number")
        check(type(item["played"]) is bool, f"the JSON's played {item['played']!r} is true or false")
        values = []
        for key in HEADER:
            v = item[key]
            if key == "played":
                values.append("yes" if v else "no")
            else:
                values.append("" if v is None else str(v))
        out.append(tuple(values))
    return out


def compare(name, got, expected):
    first = next(((g, e) for g, e in zip(got, expected) if g != e), None)
    check(got == expected, f"{name}: {len(expected)} rows as expected; got {len(got)}"
                           + (f", the first difference: got {first[0]}, expected {first[1]}" if first else ""))


# The awkward cases.
fixture = b"".join([
    b"; a comment\n",
    line("Rose", "01/01/88", "Iowa", "17", 'Auburn, "AU"', "21"),
    line("Sun", "12/24/86", "Texas", "7", "Ohio State", "7"),
    line("Caf\u00e9 Ni\u00f1o", "01/01/89", "M\u00fcnster", "", "S\u00e3o Paulo", ""),
    line("Sun", "02/30/88", "Iowa", "3", "Texas", "1"),
    line("Rose", "01/01/70", "Iowa", "3", "Texas", "1"),  # season 1969: not kept
    line("Sugar", "01/04/00", "Florida State", "46", "Virginia Tech", "29"),
    line("Fiesta", "02/29/00", "Nebraska", "31", "Tennessee", "21"),  # 2000 is a leap year
    line("Late", "03/01/00", "Iowa", "3", "Texas", "1"),  # season 1900: not kept
])
expected = [
    ("1987", "1988-01-01", "Rose", 'Auburn, "AU"', "21", "Iowa", "17", "yes"),
    ("1986", "1986-12-24", "Sun", "Texas", "7", "Ohio State", "7", "yes"),
    ("1988", "1989-01-01", "Caf\u00e9 Ni\u00f1o", "M\u00fcnster", "", "S\u00e3o Paulo", "", "no"),
    ("1987", "02/30/88", "Sun", "Iowa", "3", "Texas", "1", "yes"),
    ("1999", "2000-01-04", "Sugar", "Florida State", "46", "Virginia Tech", "29", "yes"),
    ("1999", "2000-02-29", "Fiesta", "Nebraska", "31", "Tennessee", "21", "yes"),
]


def awkward_cases():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "games with blanks.dat")
        with open(path, "wb") as f:
            f.write(fixture)
        compare("fixture CSV", read_csv(run("--csv", path)), expected)
        compare("fixture JSON", json_as_csv_values(run("--json", path)), expected)


# The bundled data, read here by its columns.
def bundled_games():
    games = []
    with open(BUNDLED, "rb") as f:
        for raw in f.read().decode("cp850").splitlines():
            if not raw.strip() or raw.startswith(";"):
                continue
            month, day, year = (int(p) for p in raw[16:24].split("/"))
            season = season_of(month, year)
            bowl, team1, team2 = raw[0:16].strip(), raw[25:41].strip(), raw[45:61].strip()
            s1, s2 = raw[42:44].strip(), raw[62:64].strip()
            played = not (int(s1 or 0) == 0 and int(s2 or 0) == 0)
            if played and int(s2) > int(s1):
                team1, s1, team2, s2 = team2, s2, team1, s1
            if not played:
                s1 = s2 = ""
            games.append((str(season), f"{calendar_year(month, year):04d}-{month:02d}-{day:02d}", bowl, team1, s1, team2, s2,
                          "yes" if played else "no"))
    return games


def bundled():
    games = bundled_games()
    check(len(games) == 364, f"the bundled data holds 364 games here, not {len(games)}")
    csv_rows = read_csv(run("--csv", BUNDLED))
    compare("bundled CSV", csv_rows, games)
    compare("bundled JSON", json_as_csv_values(run("--json", BUNDLED)), games)
    return games


def file_games(data):
    """The games of a data file's lines, by their columns: (season, calendar date,
    bowl, team1, score1, team2, score2)."""
    out = []
    for raw in data.decode("cp850").split("\n"):
        if not raw.strip() or raw.startswith(";"):
            continue
        month, day, year = (int(p) for p in raw[16:24].split("/"))
        out.append((season_of(month, year), (calendar_year(month, year), month, day), raw[0:16].strip(),
                    raw[25:41].strip(), raw[42:44].strip(), raw[45:61].strip(), raw[62:64].strip()))
    return out


def check_written(name, data):
    """What --from-csv promises of the file it writes: the seasons in ascending order,
    each together and in calendar order, the winner first."""
    games = file_games(data)
    keys = [(g[0], g[1]) for g in games]
    check(keys == sorted(keys), f"{name}: the games are in season and calendar order")
    for g in games:
        check(not (g[4] and g[6] and int(g[4]) < int(g[6])), f"{name}: the winner first in {g}")


def written_back(games):
    with tempfile.TemporaryDirectory() as tmp:
        def path(name):
            return os.path.join(tmp, name)

        def write(name, data):
            with open(path(name), "wb") as f:
                f.write(data)
            return path(name)

        # The bundled data: its CSV, written back, loads to the same catalogue.
        bundled_csv = run("--csv", BUNDLED)
        back = run_bytes("--from-csv", write("bundled.csv", bundled_csv.encode("utf-8")))
        write("bundled back.dat", back)
        check(run("--dump", path("bundled back.dat")) == run("--dump", BUNDLED),
              "the bundled data written back from its CSV loads to the same catalogue")
        run(path("bundled back.dat"))  # checks clean: exit 0, nothing on stderr
        check_written("the bundled data written back", back)

        # An untidy file: a loser first, seasons out of order, January 2000 before December
        # 1999, a tie, a game not played, names a spreadsheet would take for formulas and
        # control characters. Written back, it holds the same games, in order.
        untidy = b"".join([
            line("Sugar", "01/04/00", "Virginia Tech", "29", "Florida State", "46"),
            line("Sun", "12/31/99", "Oregon", "24", "Minnesota", "20"),
            line("Rose", "01/01/88", "USC", "17", "Michigan State", "20"),
            line("Tie", "12/27/86", "Tulane", "7", "Navy", "7"),
            line("Gator", "12/31/87", "LSU", "30", "South Carolina", "13"),
            line("Pinecrest", "12/30/89", "Eastvale", "", "Northmoor Tech", ""),
            line("Caf\u00e9", "12/25/87", "=1+1", "3", "@SUM(A1)", "2"),
            line("Aloha", "12/24/87", "-Minus", "9", "Esc\x1b[2J\x07\x7f", "8"),
        ])
        written = run_bytes("--from-csv", write("untidy.csv", run("--csv", write("untidy.dat", untidy)).encode("utf-8")))
        check_written("the untidy file written back", written)
        for row in csv.reader(io.StringIO(run("--csv", path("untidy.dat")), newline="")):
            for cell in row:
                check(cell[:1] not in ("=", "+", "-", "@", "\t", "\r")
                      and not any(ord(c) < 0x20 or ord(c) == 0x7F for c in cell),
                      f"the CSV cell {cell!r} is safe in a spreadsheet")
        compare("the untidy file written back", sorted(read_csv(run("--csv", write("untidy back.dat", written)))),
                sorted(read_csv(run("--csv", path("untidy.dat")))))
        check(len(file_games(written)) == 8,
              f"the untidy file written back holds 8 games, not {len(file_games(written))}")

        # A spreadsheet's edit of the bundled CSV: a game added in the middle (a new bowl, a
        # new team against one without a game that season), every cell quoted, CRLF line
        # ends, a byte-order mark.
        rows = list(csv.reader(io.StringIO(bundled_csv, newline="")))
        busy = {(r[0], t) for r in rows[1:] for t in (r[3], r[5])}
        free = sorted({r[3] for r in rows[1:] if ("1990", r[3]) not in busy})[0]
        added = ["1990", "1990-12-15", "Pinecrest", "Northmoor Tech", "24", free, "21", "yes"]
        rows.insert(len(rows) // 2, added)
        out = io.StringIO(newline="")
        csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator="\r\n").writerows(rows)
        edited = run_bytes("--from-csv", write("edited.csv", out.getvalue().encode("utf-8-sig")))
        run(write("edited.dat", edited))  # checks clean
        edited_rows = read_csv(run("--csv", path("edited.dat")))
        check(tuple(added) in edited_rows and len(edited_rows) == len(games) + 1,
              f"the edited CSV gives {len(games) + 1} games with the added one; it gives {len(edited_rows)}, the "
              f"added one {'among them' if tuple(added) in edited_rows else 'missing'}")
    return edited_rows
def main():
    awkward_cases()
    games = bundled()
    edited_rows = written_back(games)
    print(f"fixture: {len(expected)} games; bundled data: {len(games)} rows plus the header, the same as read by "
          f"columns; written back from CSV: the bundled data, the untidy file and the spreadsheet's edit "
          f"({len(edited_rows)} games)")


harness.run(main)
