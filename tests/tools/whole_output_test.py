"""talvo-check --from-csv FILE.csv --output TALVO.DAT writes the data file whole or not at
all. Written, the file holds exactly what standard output would have held, keeps its
mode, and a symbolic link to it stays a link to the file, now new. When not everything
can be written (a file-size limit, with SIGXFSZ as it comes or ignored; a full file
system, a tmpfs of 64 KiB in a user and mount namespace of the test's own, where the
kernel allows one), the status is 2, the message names the file, the file is byte for
byte as it was and no new file is left in its folder. A device or a directory as the
target is refused; a row refused leaves the file alone.

Usage: whole_output_test.py TALVO_CHECK BUNDLED_DATA"""

import os
import stat
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402

CHECK = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
DATA = sys.argv[2] if len(sys.argv) > 2 else ""
OLD = b"; the file as it was before the import\nRose            01/01/88 Iowa             21 Auburn           17\n"


def run(argv, folder):
    done = subprocess.run(argv, cwd=folder, capture_output=True, timeout=harness.PATIENCE)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def content(path):
    with open(path, "rb") as f:
        return f.read()


def put(path, data, mode=0o640):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def check_untouched(what, folder, target, status, err, listing):
    harness.check(status == 2, f"{what}: status 2, not {status} ({err!r})")
    harness.check(err.startswith(f"talvo-check: cannot write {os.path.basename(target)}: ")
                  and err.endswith(" is as it was)\n") and err.count("\n") == 1,
                  f"{what}: one line naming the file and saying it is as it was, not {err!r}")
    harness.check(content(target) == OLD, f"{what}: the file is byte for byte as it was")
    harness.check(stat.S_IMODE(os.stat(target).st_mode) == 0o640, f"{what}: the file keeps its mode")
    left = sorted(os.listdir(folder))
    harness.check(left == listing, f"{what}: the folder holds {listing}, not {left}")


def main():
    with harness.scratch("talvo-whole-") as folder:
        csv = os.path.join(folder, "games.csv")
        status, exported, err = run([CHECK, "--csv", DATA], folder)
        harness.check(status == 0, f"the bundled data exports ({err!r})")
        with open(csv, "wb") as f:
            f.write(exported)
        status, expected, err = run([CHECK, "--from-csv", "games.csv"], folder)
        harness.check(status == 0 and len(expected) > 16384,
                      f"the CSV makes a data file on standard output ({status}, {len(expected)} bytes)")
        target = os.path.join(folder, "TALVO.DAT")
        listing = ["TALVO.DAT", "games.csv"]

        harness.step("written whole: the content of standard output, the mode kept")
        put(target, OLD, 0o640)
        status, out, err = run([CHECK, "--from-csv", "games.csv", "--output", "TALVO.DAT"], folder)
        harness.check((status, out, err) == (0, b"", ""), f"status 0 and nothing printed ({status}, {err!r})")
        harness.check(content(target) == expected, "TALVO.DAT holds what standard output held")
        harness.check(stat.S_IMODE(os.stat(target).st_mode) == 0o640, "TALVO.DAT keeps its mode 640")
        harness.check(sorted(os.listdir(folder)) == listing, f"no other file left: {os.listdir(folder)}")

        harness.step("through a symbolic link: the file it names replaced, the link kept")
        os.mkdir(os.path.join(folder, "data"))
        real = os.path.join(folder, "data", "games.dat")
        put(real, OLD, 0o604)
        os.symlink("data/games.dat", os.path.join(folder, "link.dat"))
        status, out, err = run([CHECK, "--from-csv", "games.csv", "--output=link.dat"], folder)
        harness.check(status == 0, f"status 0 through the link ({err!r})")
        harness.check(os.readlink(os.path.join(folder, "link.dat")) == "data/games.dat", "the link is kept")
        harness.check(content(real) == expected, "the file the link names holds the games")
        harness.check(stat.S_IMODE(os.stat(real).st_mode) == 0o604, "and keeps its mode 604")
        harness.check(os.listdir(os.path.join(folder, "data")) == ["games.dat"], "no other file beside it")
        os.unlink(os.path.join(folder, "link.dat"))
        os.unlink(real)
        os.rmdir(os.path.join(folder, "data"))

        # Past a file-size limit of 8 KiB, part of the file is written, then a write fails.
        for what, trap in (("a file-size limit", ""), ("a file-size limit with SIGXFSZ ignored", "trap '' XFSZ; ")):
            harness.step(what)
            put(target, OLD, 0o640)
            status, out, err = run(["sh", "-c", trap + 'exec prlimit --fsize=8192 -- "$@"', "sh",
                                    CHECK, "--from-csv", "games.csv", "--output", "TALVO.DAT"], folder)
            check_untouched(what, folder, target, status, err, listing)
            harness.check("File too large" in err, f"{what}: the reason is the file's size ({err!r})")

        harness.step("a row refused: nothing written")
        put(target, OLD, 0o640)
        with open(os.path.join(folder, "bad.csv"), "wb") as f:
            f.write(exported + b"1987,1988-02-30,Rose,Iowa,21,Auburn,17,yes\n")
        status, out, err = run([CHECK, "--from-csv", "bad.csv", "--output", "TALVO.DAT"], folder)
        os.unlink(os.path.join(folder, "bad.csv"))
        harness.check(status == 1 and "refused" in err, f"status 1 and the refusal ({status}, {err!r})")
        harness.check(content(target) == OLD and sorted(os.listdir(folder)) == listing,
                      "the file is as it was and no other file is left")

        for what, device, reason in (("/dev/full", "/dev/full", "it is not a regular file"),
                                     ("a directory", folder, "it is a directory")):
            harness.step(f"{what} as the file to write: refused")
            status, out, err = run([CHECK, "--from-csv", "games.csv", "--output", device], folder)
            told = f"talvo-check: cannot write {device}: {reason}\n"
            harness.check((status, err) == (2, told), f"status 2 and {told!r}, not {status}, {err!r}")
        harness.check(sorted(os.listdir(folder)) == listing, f"no other file left: {os.listdir(folder)}")

        harness.step("a full file system: a tmpfs of 64 KiB, filled but for 8 KiB")
        disk = os.path.join(folder, "disk")
        os.mkdir(disk)
        report = os.path.join(folder, "report")
        put(os.path.join(folder, "old.dat"), OLD, 0o640)
        script = r'''
            set -u
            disk=$1; check=$2; report=$3
            mount -t tmpfs -o size=64k talvo-full "$disk" || exit 77
            cp -p old.dat "$disk/TALVO.DAT"
            cat /dev/zero > "$disk/filler" 2>/dev/null
            truncate -s -8192 "$disk/filler"
            "$check" --from-csv games.csv --output "$disk/TALVO.DAT" 2>"$report.err"
            echo $? >"$report.status"
            if cmp -s old.dat "$disk/TALVO.DAT"; then echo same; else echo differs; fi >"$report.cmp"
            stat -c %a "$disk/TALVO.DAT" >"$report.mode"
            ls -A "$disk" >"$report.listing"
        '''
        done = subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "sh", "-c", script, "sh",
                               disk, CHECK, report], cwd=folder, capture_output=True, text=True,
                              timeout=harness.PATIENCE)
        if done.returncode != 0 and not os.path.exists(report + ".status"):
            harness.note(f"no tmpfs of the test's own here (unshare: {done.returncode}, "
                         f"{done.stderr.strip()!r}): the full file system is not tried")
        else:
            def read(suffix):
                with open(report + suffix) as f:
                    return f.read()
            err = read(".err")
            harness.check(read(".status").strip() == "2", f"the full disk gives status 2 ({err!r})")
            harness.check(err == "talvo-check: cannot write " + disk + "/TALVO.DAT: No space left on "
                          "device (" + disk + "/TALVO.DAT is as it was)\n", f"the message names the reason: {err!r}")
            harness.check(read(".cmp").strip() == "same", "the file on the full disk is byte for byte as it was")
            harness.check(read(".mode").strip() == "640", "and keeps its mode")
            harness.check(read(".listing").split() == ["TALVO.DAT", "filler"],
                          f"no new file is left on the disk: {read('.listing').split()}")


if __name__ == "__main__":
    harness.run(main)
