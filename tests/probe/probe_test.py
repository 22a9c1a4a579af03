"""The probe itself, on Qt's offscreen platform: its socket is owner-only and only in a
folder closed to everyone else, no client ends the program (one that goes before its
answer is written, one that sends half a request, one that sends too much), and the
socket goes when the program ends.

    probe_test.py TALVO_PROBE DATA_DIR
"""

import os
import socket
import stat
import subprocess
import sys
import tempfile
import time

import probe_client

PATIENCE = 90
failures = []


def check(condition, what):
    print(("ok: " if condition else "FAILED: ") + what)
    if not condition:
        failures.append(what)
    return condition


def start(program, data, socket_path, log):
    env = dict(os.environ, TALVO_PROBE_SOCKET=socket_path)
    return subprocess.Popen([program], cwd=data, env=env, stdout=log, stderr=subprocess.STDOUT)


def wait_for(condition, timeout=PATIENCE):
    """Polls until condition() holds or the deadline has passed; the last value."""
    deadline = time.monotonic() + timeout
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.05)
    return condition()


def wait_ended(process):
    try:
        return process.wait(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        return None


def stop(process):
    if process.poll() is None:
        process.kill()
    process.wait()


def refused_in_an_open_folder(program, data):
    """A folder others may enter: the probe makes no socket there, the program runs on."""
    folder = tempfile.mkdtemp(prefix="talvo-probe-open-")
    os.chmod(folder, 0o755)
    path = os.path.join(folder, "probe")
    log_path = os.path.join(folder, "log")
    with open(log_path, "w") as log:
        process = start(program, data, path, log)
    try:
        def said():
            with open(log_path, errors="replace") as f:
                return "talvo-probe: no socket" in f.read() or process.poll() is not None
        # The program says so on its standard error as the driver starts; it runs on.
        wait_for(said)
        with open(log_path, errors="replace") as f:
            output = f.read()
        check("talvo-probe: no socket" in output, f"an open folder is refused ({output.strip()!r})")
        check(not os.path.exists(path), "no socket is made in a folder others may enter")
        check(process.poll() is None, "the program runs on without its probe")
    finally:
        stop(process)
        os.remove(log_path)
        os.rmdir(folder)


def clients_cannot_end_it(program, data):
    probe = probe_client.Socket()
    with open(os.path.join(probe.folder, "log"), "w") as log:
        process = start(program, data, probe.path, log)
    try:
        first = probe_client.wait_ask(probe, "report", lambda: process.poll() is None, PATIENCE)
        if not check(first is not None and any(i.kind == "state" for i in first),
                     "the probe answers a report with the program's state"):
            return
        mode = os.lstat(probe.path).st_mode
        check(stat.S_ISSOCK(mode) and mode & 0o077 == 0,
              f"the socket is its owner's alone (mode {oct(mode & 0o777)})")

        # Clients that go at the wrong moment, many times: each kind, 40 times over.
        kinds = {
            "goes before the answer": b"report\n",
            "sends half a request": b"repo",
            "sends nothing": b"",
            "sends more than a request may be": b"x" * 70000,
        }
        for _ in range(40):
            for data_sent in kinds.values():
                c = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                c.connect(probe.path)
                try:
                    c.sendall(data_sent)
                except (BrokenPipeError, ConnectionResetError):
                    pass   # the probe closed a connection that sent too much
                c.close()
        after = probe_client.wait_ask(probe, "report", lambda: process.poll() is None, PATIENCE)
        check(process.poll() is None and after is not None,
              f"the program outlives {40 * len(kinds)} clients that went at the wrong moment "
              f"(exit status {process.poll()})")
        serial = [i.num("n") for i in after or [] if i.kind == "serial"]
        check(serial and serial[0] >= 2, f"the reports are counted ({serial})")
        unknown = probe.ask("what", PATIENCE)
        check(unknown is not None and probe_client.errors(unknown) == ["error unknown request"],
              f"an unknown request is answered with an error ({unknown and unknown[0].line})")

        closed = probe.ask("close", PATIENCE)
        check(closed == [], "close is answered")
        status = wait_ended(process)
        check(status == 0, f"close ends the program normally (exit status {status})")
        check(not os.path.exists(probe.path), "the socket is gone when the program ends")
    finally:
        with open(os.path.join(probe.folder, "log"), errors="replace") as f:
            print("the program's output:\n" + f.read())
        stop(process)
        probe.remove()


def main():
    program, data = sys.argv[1], sys.argv[2]
    refused_in_an_open_folder(program, data)
    clients_cannot_end_it(program, data)
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
