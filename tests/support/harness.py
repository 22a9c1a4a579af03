"""What every Python test shares: one failure, one check, one wait, one patience, and a
scratch folder that goes with the test.

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "..", "support"))
    import harness
    harness.step("open the Year dialog")
    harness.wait_until("the Year dialog", lambda: find_dialog(), seen=lambda v: str(v))
    harness.check(title == "1987 season", f"the page is named 1987 season, not {title!r}")
    harness.run(main)                    # exit 0 when main returns, 1 on a Failure

A check that fails raises Failure at once: a test stops at its first fault and says it.
A wait polls a probe until it gives a true value, reads it once more after the deadline,
and fails saying what it waited for and what it saw last. The patience is one figure for
every wait of every test, meant for a loaded machine running the sanitizer build;
TALVO_TEST_PATIENCE (seconds) raises it on a slower machine. There is no other deadline
loop in the tests: a test that needs one calls wait_until."""

import contextlib
import os
import shutil
import sys
import tempfile
import time
import traceback


class Failure(Exception):
    """A behaviour the test states did not hold; its text says what and what was seen."""


# Seconds a wait may take before it fails, for every wait of every test.
PATIENCE = float(os.environ.get("TALVO_TEST_PATIENCE") or 90)


def check(condition, what):
    """Passes the condition's value through when it holds; a Failure naming `what` when
    not. `what` states the behaviour, in the words of the failure a reader will see."""
    if not condition:
        raise Failure(what)
    return condition


def wait_until(what, probe, seen=None, patience=None, interval=0.1, errors=(), pump=None):
    """The first true value of probe(), polled every `interval` seconds until the
    deadline and once more after it.

    what:     what is waited for, as the failure will say it ("the Year dialog shown");
    seen:     seen(last) describes, for the failure, the last value the probe gave;
    patience: seconds, PATIENCE unless a caller has a reason for more;
    errors:   exceptions of the probe that mean "not yet" (their text is what was seen);
    pump:     called before each poll (an event loop's pending events, say)."""
    patience = PATIENCE if patience is None else patience
    deadline = time.monotonic() + patience
    last = None
    while True:
        late = time.monotonic() > deadline
        if pump is not None:
            pump()
        try:
            last = probe()
        except errors as e:   # the probe's own "not yet"
            last = e
        else:
            if last:
                return last
        if late:
            message = f"waited {patience:g} s for {what}"
            if seen is not None or isinstance(last, BaseException):
                try:
                    shown = seen(last) if seen is not None and not isinstance(last, BaseException) else str(last)
                except Exception as e:   # the failure must still say something
                    shown = f"(could not describe it: {e})"
                message += f"; last saw {shown}"
            raise Failure(message)
        time.sleep(interval)


def step(text):
    """Says what the test does now, so that a long test's output shows where it is."""
    print(f"-- {text}", flush=True)


def note(text):
    """Says something the reader of the output should know that is not a failure: a case
    of a program outside ours that the test names, with its evidence."""
    print(f"NOTE: {text}", flush=True)


@contextlib.contextmanager
def scratch(prefix="talvo-test-"):
    """A folder of the test's own under TMPDIR (the test command gives every test a
    TMPDIR inside the build folder), removed with what it holds when the block ends,
    however it ends."""
    folder = tempfile.mkdtemp(prefix=prefix)
    try:
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run(main, *args):
    """Runs main(*args): status 0 when it returns, 1 with "FAILED: ..." on a Failure (or
    on any other exception, with its traceback). Closing work belongs in main's own
    try/finally or `with` blocks, which run before the status is given."""
    try:
        main(*args)
    except Failure as e:
        print(f"FAILED: {e}", flush=True)
        sys.exit(1)
    except Exception:   # an error in the test is a failed test
        traceback.print_exc()
        print("FAILED: the test itself raised an error (above)", flush=True)
        sys.exit(1)
    print("passed", flush=True)
    sys.exit(0)

