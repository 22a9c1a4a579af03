#!/usr/bin/env python3
"""talvo-check --csv and --json read back as a spreadsheet or a script would.

Usage: export_roundtrip.py TALVO_CHECK BUNDLED_DATA

A small file with the awkward cases (names with commas, quotes and code page 850
letters, a tie, a game not played, the second side winning, a date that is no
calendar date) must come back with exactly the values written below; the bundled
data must come back as the games its lines hold, read here by their columns.
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

CHECK, BUNDLED = sys.argv[1], sys.argv[2]
HEADER = ["season", "date", "bowl", "winner", "winner_score", "loser", "loser_score", "played"]
failures = []


def line(bowl, date, team1, score1, team2, score2):
    """One game in the file's columns, as bytes in code page 850."""
    text = f"{bowl:<16}{date:<8} {team1:<16} {score1:>2} {team2:<16} {score2:>2}".rstrip()
    return text.encode("cp850") + b"\n"


def run(*args):
    done = subprocess.run([CHECK, *args], capture_output=True)
    if done.returncode != 0 or done.stderr:
        failures.append(f"{args}: exit {done.returncode}, stderr {done.stderr!r}")
    return done.stdout.decode("utf-8")


def read_csv(text):
    rows = list(csv.reader(io.StringIO(text, newline="")))
    if not rows or rows[0] != HEADER:
        failures.append(f"CSV header {rows[:1]}")
        return []
    return [tuple(r) for r in rows[1:]]


def json_as_csv_values(text):
    """The JSON objects as the CSV gives them: numbers as text, null as empty."""
    out = []
    for item in json.loads(text):
        if list(item) != HEADER:
            failures.append(f"JSON keys {list(item)}")
        for key in ("season", "winner_score", "loser_score"):
            if item[key] is not None and type(item[key]) is not int:
                failures.append(f"JSON {key} {item[key]!r} is no number")
        if type(item["played"]) is not bool:
            failures.append(f"JSON played {item['played']!r}")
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
    if got != expected:
        failures.append(f"{name}: {len(got)} rows, {len(expected)} expected")
        for g, e in zip(got, expected):
            if g != e:
                failures.append(f"  first difference: got {g}, expected {e}")
                break


# The awkward cases.
fixture = b"".join([
    b"; a comment\n",
    line("Rose", "01/01/88", "Iowa", "17", 'Auburn, "AU"', "21"),
    line("Sun", "12/24/86", "Texas", "7", "Ohio State", "7"),
    line("Caf\u00e9 Ni\u00f1o", "01/01/89", "M\u00fcnster", "", "S\u00e3o Paulo", ""),
    line("Sun", "02/30/88", "Iowa", "3", "Texas", "1"),
    line("Rose", "01/01/70", "Iowa", "3", "Texas", "1"),  # season 1969: not kept
])
expected = [
    ("1987", "1988-01-01", "Rose", 'Auburn, "AU"', "21", "Iowa", "17", "yes"),
    ("1986", "1986-12-24", "Sun", "Texas", "7", "Ohio State", "7", "yes"),
    ("1988", "1989-01-01", "Caf\u00e9 Ni\u00f1o", "M\u00fcnster", "", "S\u00e3o Paulo", "", "no"),
    ("1987", "02/30/88", "Sun", "Iowa", "3", "Texas", "1", "yes"),
]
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
            season = 1900 + year - (1 if month < 3 else 0)
            bowl, team1, team2 = raw[0:16].strip(), raw[25:41].strip(), raw[45:61].strip()
            s1, s2 = raw[42:44].strip(), raw[62:64].strip()
            played = not (int(s1 or 0) == 0 and int(s2 or 0) == 0)
            if played and int(s2) > int(s1):
                team1, s1, team2, s2 = team2, s2, team1, s1
            if not played:
                s1 = s2 = ""
            games.append((str(season), f"{1900 + year:04d}-{month:02d}-{day:02d}", bowl, team1, s1, team2, s2,
                          "yes" if played else "no"))
    return games


games = bundled_games()
if len(games) != 343:
    failures.append(f"the bundled data holds {len(games)} games here, not 343")
csv_rows = read_csv(run("--csv", BUNDLED))
compare("bundled CSV", csv_rows, games)
compare("bundled JSON", json_as_csv_values(run("--json", BUNDLED)), games)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"fixture: {len(expected)} games; bundled data: {len(csv_rows)} rows plus the header, the same as read by columns")
