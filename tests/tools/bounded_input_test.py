"""talvo-check on inputs that never end, or that are far larger than any data file: each
must end soon with status 2 and one line that says why, in bounded memory.

Standard input is read to 16 MiB at most (the manual names the bound), whether it goes
to the check or to --from-csv, and whether it holds zero bytes or games that load;
--from-csv refuses a file that is not a regular one (a device, a named pipe without a
writer, which must not hang the open), as the check does, and reads a CSV one record at
a time, so a file of 300 MB in one line is refused by its first row without being held.

Each run has a file-size limit of 64 MiB (with SIGXFSZ as its default, so a copy of an
endless input that grew past it would kill the run, not the machine) and, in the normal
build, an address-space limit of 256 MiB, as `ulimit -v 262144` sets it; the sanitizer's
shadow memory needs the whole address space, so there the runs have the file-size limit
alone. Usage: bounded_input_test.py TALVO_CHECK"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402

CHECK = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
SANITIZED = os.environ.get("TALVO_SANITIZED") == "1"
ADDRESS_SPACE = 256 << 20
FILE_SIZE = 64 << 20

HEADER = "season,date,bowl,winner,winner_score,loser,loser_score,played"
ROW = "1987,1988-01-01,Rose,Iowa,21,Auburn,17,yes"
GAME = "Rose            01/01/88 Iowa             21 Auburn           17"
STANDARD_INPUT = ("talvo-check: cannot read standard input: it holds more than 16 MiB, the most "
                  "talvo-check reads from standard input (give a larger file by its name)\n")


def limited(argv):
    """argv under the run's limits, set by prlimit (util-linux), which then becomes it."""
    sizes = [f"--fsize={FILE_SIZE}"] + ([] if SANITIZED else [f"--as={ADDRESS_SPACE}"])
    return ["prlimit", *sizes, "--", *argv]


def writer(*lines_then_forever):
    """A process that writes the given lines, then the last one for ever, on a pipe."""
    *first, forever = lines_then_forever
    script = 'for line in "$@"; do printf "%s\\n" "$line"; done; exec yes "$0"'
    return subprocess.Popen(["sh", "-c", script, forever, *first], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)


def run(args, folder, stdin):
    """talvo-check's status, standard output and standard error when it ends; stdin is a
    path or a writer process."""
    feeder = stdin if isinstance(stdin, subprocess.Popen) else None
    source = feeder.stdout if feeder else open(stdin or os.devnull, "rb")
    out_path, err_path = os.path.join(folder, "out"), os.path.join(folder, "err")
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        proc = subprocess.Popen(limited([CHECK, *args]), cwd=folder, stdin=source, stdout=out,
                                stderr=err)
    source.close()
    try:
        harness.wait_until(f"talvo-check {' '.join(args)} to end", lambda: proc.poll() is not None)
    finally:
        for p in (proc, feeder):
            if p is not None and p.poll() is None:
                p.kill()
                p.wait()
    with open(out_path, "rb") as f:
        out = f.read()
    with open(err_path, "rb") as f:
        err = f.read().decode("utf-8", "replace")
    return proc.returncode, out, err


def main():
    harness.check(os.access(CHECK, os.X_OK), f"talvo-check is the program given ({CHECK!r})")
    harness.step("limits: " + " ".join(limited([])[1:-1]))
    with harness.scratch("talvo-bounded-") as folder:
        fifo = os.path.join(folder, "games.fifo")
        os.mkfifo(fifo)
        huge = os.path.join(folder, "huge.csv")
        with open(huge, "wb") as f:  # one line of 300 MB, in a sparse file
            f.truncate(300 << 20)
        cases = [
            # what, arguments, standard input, the one line on standard error
            ("talvo-check - < /dev/zero", ["-"], "/dev/zero", STANDARD_INPUT),
            ("talvo-check --dump - < /dev/zero", ["--dump", "-"], "/dev/zero", STANDARD_INPUT),
            ("talvo-check - < endless games that load", ["-"], lambda: writer(GAME), STANDARD_INPUT),
            ("talvo-check --from-csv - < /dev/zero", ["--from-csv", "-"], "/dev/zero", STANDARD_INPUT),
            ("talvo-check --from-csv - < endless rows that load", ["--from-csv", "-"],
             lambda: writer(HEADER, ROW), STANDARD_INPUT),
            ("talvo-check --from-csv /dev/zero", ["--from-csv", "/dev/zero"], None,
             "talvo-check: cannot read /dev/zero: it is not a regular file\n"),
            ("talvo-check /dev/zero", ["/dev/zero"], None,
             "talvo-check: cannot read /dev/zero: it is not a regular file\n"),
            ("talvo-check --from-csv a named pipe without a writer", ["--from-csv", fifo], None,
             "talvo-check: cannot read " + fifo + ": it is not a regular file\n"),
            ("talvo-check --from-csv a file of 300 MB in one line", ["--from-csv", huge], None,
             f"talvo-check: {huge}: the first row is longer than 65536 bytes: it must be the header "
             "that --csv writes, " + HEADER + "\n"),
        ]
        for what, args, stdin, told in cases:
            harness.step(what)
            code, out, err = run(args, folder, stdin() if callable(stdin) else stdin)
            harness.check(code == 2, f"{what} ends with status 2, not {code} ({err[-300:]!r})")
            harness.check(err == told, f"{what} says {told!r} on standard error, not {err[-300:]!r}")
            harness.check(out == b"", f"{what} writes nothing on standard output ({out[:100]!r})")


if __name__ == "__main__":
    harness.run(main)
