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

import probe_client  # puts tests/support, the harness's folder, on the path
import harness  # noqa: E402
from harness import check  # noqa: E402


def start(program, data, socket_path, log):
    env = dict(os.environ, TALVO_PROBE_SOCKET=socket_path)
    return subprocess.Popen([program], cwd=data, env=env, stdout=log, stderr=subprocess.STDOUT)


def wait_ended(process):
    try:
        return process.wait(timeout=harness.PATIENCE)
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
        def output():
            with open(log_path, errors="replace") as f:
                return f.read()
        # The program says so on its standard error as the driver starts; it runs on.
        harness.wait_until("the probe's refusal of an open folder on the program's output",
                           lambda: "talvo-probe: no socket" in output() or process.poll() is not None,
                           seen=lambda _: repr(output().strip()))
        check("talvo-probe: no socket" in output(), f"an open folder is refused ({output().strip()!r})")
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
        first = probe_client.wait_ask(probe, "report", lambda: process.poll() is None)
        check(first is not None and any(i.kind == "state" for i in first),
              "the probe answers a report with the program's state")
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
        after = probe_client.wait_ask(probe, "report", lambda: process.poll() is None)
        check(process.poll() is None and after is not None,
              f"the program outlives {40 * len(kinds)} clients that went at the wrong moment "
              f"(exit status {process.poll()})")
        serial = [i.num("n") for i in after or [] if i.kind == "serial"]
        check(serial and serial[0] >= 2, f"the reports are counted ({serial})")
        unknown = probe.ask("what", harness.PATIENCE)
        check(unknown is not None and probe_client.errors(unknown) == ["error unknown request"],
              f"an unknown request is answered with an error ({unknown and unknown[0].line})")

        closed = probe.ask("close", harness.PATIENCE)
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


if __name__ == "__main__":
    harness.run(main)
