#!/usr/bin/env python3
"""The README's sample data file shows in the viewer what the README says it shows.

Usage: readme_sample_test.py README.md TALVO_SCENARIO TALVO_CHECK

Takes the first text block of the README's section "The data file" as TALVO.DAT and
the table after it whose header starts with "Season" as the games each season's year
view must list, in order. The real program runs on the headless driver
(talvo-scenario), chooses each season in the Year dialog and prints what it drew.
talvo-check must find nothing to report in the sample either.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import check  # noqa: E402

readme_path, scenario, talvo_check = sys.argv[1:4]
readme = open(readme_path, encoding="utf-8").read()
start = readme.index("\n## The data file")
end = readme.find("\n## ", start + 1)
section = readme[start:end]

sample = re.search(r"```text\n(.*?)```", section, re.S).group(1)
table = re.search(r"^\| Season \|.*?\n\|[-| ]+\|\n((?:\|.*\|\n)+)", section, re.M)
check(table, "the README has a table of what the sample shows")
claimed = {}
for row in table.group(1).splitlines():
    season, date, bowl, winner, s1, loser, s2 = [c.strip() for c in row.strip("|").split("|")]
    texts = [date, bowl, winner, loser] + ([s1, s2] if s1 or s2 else ["vs"])
    claimed.setdefault(season, []).append(texts)


def year_view(data, season):
    """The rows of games the year view of season shows: each row's texts, as drawn."""
    with tempfile.NamedTemporaryFile("w", suffix=".script", delete=False) as script:
        script.write(f"ctrl y\nentry 101 {season}\nenter\nshow\n")
    try:
        out = subprocess.run([scenario, data, script.name], capture_output=True, text=True, check=True).stdout
    finally:
        os.unlink(script.name)
    shown = out[out.index("== show 1"):out.index("== end")]
    check(f"state view=1 year={season} " in shown, f"season {season}: the year view comes up:\n{shown}")
    rows = {}
    for x, y, text in re.findall(r'^text (\d+) (\d+) \d+ "(.*)"$', shown, re.M):
        rows.setdefault(int(y), []).append(text)
    # From the top: the title, the column heads, then one row per game.
    ordered = [rows[y] for y in sorted(rows, reverse=True)]
    return ordered[2:]


def main():
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "TALVO.DAT")
        with open(data, "w", encoding="ascii", newline="\n") as f:
            f.write(sample)
        for season, games in claimed.items():
            got = year_view(data, season)
            check(got == games, f"season {season}: the year view shows what the README says, {games}, not {got}")
        done = subprocess.run([talvo_check, data], capture_output=True, text=True)
        check(done.returncode == 0, f"talvo-check has nothing to report on the sample (exit {done.returncode}):\n"
                                    f"{done.stdout}{done.stderr}")
    print(f"the README's sample shows {sum(map(len, claimed.values()))} games in {len(claimed)} seasons, as it says")


harness.run(main)
