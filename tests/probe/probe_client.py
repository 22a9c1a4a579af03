"""The client side of the test probe's protocol (tests/probe/protocol.h): a private
folder for its socket, one request a connection, the answer's items parsed."""

import os
import shutil
import socket
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402


class Item:
    """One line of an answer: its kind and its NAME=VALUE fields."""

    def __init__(self, line):
        self.line = line
        words = line.split()
        self.kind = words[0] if words else ""
        self.fields = dict(w.split("=", 1) for w in words[1:] if "=" in w)

    def __contains__(self, name):
        return name in self.fields

    def text(self, name):
        """A text field, its code page 850 bytes as characters."""
        value = self.fields.get(name, "-")
        return "" if value == "-" else bytes.fromhex(value).decode("cp850")

    def num(self, name, otherwise=0):
        value = self.fields.get(name)
        return int(value) if value not in (None, "") else otherwise

    def rect(self, name):
        """A place X,Y,W,H as a tuple of numbers, None when the item has none."""
        value = self.fields.get(name)
        return tuple(int(v) for v in value.split(",")) if value else None

    def word(self, name):
        return self.fields.get(name, "")


class Socket:
    """The probe's socket in a folder of its own, open to this user alone; removed with
    whatever is left in it when the test is done."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="talvo-probe-")   # mode 0700
        self.path = os.path.join(self.folder, "probe")

    def environment(self):
        return {"TALVO_PROBE_SOCKET": self.path}

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def ask(self, request, timeout):
        """The items of the probe's answer to one request; None when the probe does not
        listen (not yet, or no more). A connection that closes before "end" or an answer
        that does not come within `timeout` seconds is a Failure."""
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            try:
                connection.connect(self.path)
            except (FileNotFoundError, ConnectionRefusedError):
                return None
            connection.settimeout(timeout)
            connection.sendall(request.encode() + b"\n")
            data = b""
            try:
                while True:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    data += chunk
            except socket.timeout:
                raise harness.Failure(f"the probe did not answer {request!r} within {timeout} s")
            except ConnectionResetError:
                pass
        finally:
            connection.close()
        lines = data.decode("ascii", errors="replace").splitlines()
        if not lines or lines[-1] != "end":
            if not data:
                return None   # the probe went as it was asked: the program is ending
            raise harness.Failure(f"the probe's answer to {request!r} ends without \"end\": {lines[-3:]}")
        return [Item(line) for line in lines[:-1]]


def wait_ask(probe_socket, request, running, timeout=None):
    """Asks until the probe answers: the first answer, or None once running() is false.
    A Failure when neither comes within `timeout` seconds (the harness's patience)."""
    def answered():
        answer = probe_socket.ask(request, timeout or harness.PATIENCE)
        if answer is not None or not running():
            return (answer,)   # an answer may be empty: the tuple is what says "done"
        return None

    return harness.wait_until(f"the probe listening on {probe_socket.path}", answered,
                              seen=lambda _: "no socket to connect to", patience=timeout,
                              interval=0.05)[0]


def errors(items):
    """The error lines of an answer."""
    return [i.line for i in items if i.kind == "error"]
