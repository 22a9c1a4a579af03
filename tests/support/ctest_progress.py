#!/usr/bin/python3
"""CTest's output made readable for a terminal: its results pass through as they come,
its "Start" lines are kept back, and when a minute passes without a result, one line
says which tests are still running and for how long (a long test is then not taken
for a hung run).

    ctest ... 2>&1 | ctest_progress.py"""

import re
import select
import sys
import time

START = re.compile(r"^\s+Start\s+(\d+): (.+)$")
DONE = re.compile(r"^\s*\d+/\d+ Test\s+#(\d+): ")
QUIET = 60   # seconds without a result before a line says what runs


def main():
    running = {}   # test number -> (name, when it started)
    said = time.monotonic()
    stream = sys.stdin.buffer
    pending = b""
    while True:
        ready, _, _ = select.select([stream], [], [], 5)
        now = time.monotonic()
        if ready:
            chunk = stream.read1(65536)
            if not chunk:
                break
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for raw in lines:
                line = raw.decode(errors="replace")
                started = START.match(line)
                if started:
                    running[started.group(1)] = (started.group(2), now)
                    continue
                done = DONE.match(line)
                if done:
                    running.pop(done.group(1), None)
                    said = now
                print(line, flush=True)
        if running and now - said >= QUIET:
            tests = sorted(running.values(), key=lambda t: t[1])
            shown = ", ".join(f"{name} ({now - since:.0f} s)" for name, since in tests[:4])
            more = f" and {len(tests) - 4} more" if len(tests) > 4 else ""
            print(f"   ... still running: {shown}{more}", flush=True)
            said = now
    if pending:
        print(pending.decode(errors="replace"), flush=True)


if __name__ == "__main__":
    main()
