#!/usr/bin/env bash
# Runs the README's test command on a clean Debian 12 system that holds nothing of this
# machine: a minimal Debian 12 (bookworm) made by debootstrap from Debian's own archive,
# with only what the project's own setup installs. Run it before you stop whenever a
# change touches tests, dependencies or setup.
#
#   scripts/fresh-check.sh [--with PKG]... [--user] [--keep] [--reuse] [--jobs N]
#
#   --with PKG  install PKG in the clean system before the test (e.g. dbus-x11, to show
#               that the tests pass with it as without it); may be given more than once
#   --user      run the test command as a normal user, with sudo for the installs
#               (sudo is installed and the user given it); otherwise as root
#   --keep      keep the system after the run (in build/fresh-check/root)
#   --reuse     start from the system a --keep run kept instead of a fresh one (faster,
#               but no longer fresh: the packages that run installed are there)
#   --jobs N    the test command's JOBS (default: every core)
#
# It clones the repository's current commit (HEAD; changes not committed are not in
# it) into the clean system and runs scripts/test.sh there from a root shell with no
# session bus and no XDG_RUNTIME_DIR (env -i PATH=... HOME=...), then prints how many
# tests ran, passed and were skipped in each build, and why each skip happened. Needs
# root (debootstrap, chroot, mounts); installs debootstrap when it is missing. The
# result of debootstrap is kept in build/fresh-check/ as a tarball, and the packages
# apt downloads in build/fresh-check/apt-archives; delete them to fetch anew. What it
# mounts in the clean system (/proc, /sys, /dev with /dev/pts, /dev/shm and /dev/fuse,
# /run, /tmp) is unmounted at the end, on failure and on Ctrl+C too.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd -P)

extra=() user=0 keep=0 reuse=0 jobs=""
while [ $# -gt 0 ]; do
  case "$1" in
    --with) extra+=("${2:?--with needs a package}"); shift 2 ;;
    --user) user=1; shift ;;
    --keep) keep=1; shift ;;
    --reuse) reuse=1; shift ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-check.sh: needs root (debootstrap, chroot, mounts): run it with sudo" >&2; exit 2; }
scripts/deps.sh check

work=$repo/build/fresh-check
root=$work/root
tarball=$work/bookworm-minbase.tar
archives=$work/apt-archives
mirror=http://deb.debian.org/debian
mkdir -p "$work" "$archives"

# ------------------------------------------------------------------ mounts
mounted=()
mount_in() {   # mount_in TARGET MOUNT-ARGS...: mounts in the clean system, remembered
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}
inside_pids() {   # the processes whose root is the clean system
  local pid
  for pid in /proc/[0-9]*; do
    [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && echo "${pid#/proc/}"
  done
  return 0
}
cleanup() {
  local status=$? pids i
  trap - EXIT INT TERM
  pids=$(inside_pids)
  if [ -n "$pids" ]; then
    echo "fresh-check: stopping what still runs in the clean system: $(echo $pids)" >&2
    kill $pids 2>/dev/null || true
    for _ in $(seq 1 50); do [ -z "$(inside_pids)" ] && break; sleep 0.1; done
    pids=$(inside_pids)
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
  fi
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" ||
      echo "fresh-check: could not unmount ${mounted[i]}" >&2
  done
  if [ -d "$root" ] && grep -qE " $root(/| )" /proc/self/mounts; then
    echo "fresh-check: still mounted, not removing $root:" >&2
    grep -E " $root(/| )" /proc/self/mounts >&2
  elif [ "$keep" -eq 0 ] && [ -d "$root" ]; then
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if grep -qE " $root(/| )" /proc/self/mounts; then
  echo "fresh-check: something is still mounted under $root (an earlier run?):" >&2
  grep -E " $root(/| )" /proc/self/mounts >&2
  exit 1
fi

# ------------------------------------------------------------------ the clean system
if [ "$reuse" -eq 1 ] && [ -x "$root/bin/bash" ]; then
  echo "== reusing the system kept in $root (not fresh: what it installed before is there)"
else
  rm -rf --one-file-system "$root"
  if [ ! -s "$tarball" ]; then
    echo "== debootstrap --variant=minbase bookworm from $mirror (its output: $work/debootstrap.log)"
    rm -rf --one-file-system "$work/bootstrap"
    if ! debootstrap --variant=minbase bookworm "$work/bootstrap" "$mirror" >"$work/debootstrap.log" 2>&1; then
      echo "fresh-check: debootstrap failed; the end of $work/debootstrap.log:" >&2
      tail -n 20 "$work/debootstrap.log" >&2
      exit 1
    fi
    tar -C "$work/bootstrap" --numeric-owner -cf "$tarball.part" .
    rm -rf --one-file-system "$work/bootstrap"
    mv "$tarball.part" "$tarball"
  fi
  echo "== a fresh Debian 12 from the debootstrap result in $tarball"
  mkdir -p "$root"
  tar -C "$root" --numeric-owner -xpf "$tarball"
  # Plumbing of a system in a chroot: no package starts a daemon here, apt finds the net.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  echo "deb $mirror bookworm main" >"$root/etc/apt/sources.list"
  echo "deb $mirror bookworm-updates main" >>"$root/etc/apt/sources.list"
  echo "deb http://security.debian.org/debian-security bookworm-security main" >>"$root/etc/apt/sources.list"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '127.0.0.1 localhost\n127.0.1.1 %s\n' "$(hostname)" >"$root/etc/hosts"

# The system's root a mount point of its own, as a real system's is (tests make their
# mounts private from there).
mount --bind "$root" "$root"
mounted+=("$root")
mount_in /proc -t proc proc
mount_in /sys -t sysfs -o ro,nosuid,nodev,noexec sysfs
mount_in /dev -t tmpfs -o mode=755,nosuid dev
for node in "null c 1 3" "zero c 1 5" "full c 1 7" "random c 1 8" "urandom c 1 9" "tty c 5 0"; do
  set -- $node
  mknod -m 666 "$root/dev/$1" "$2" "$3" "$4"
done
if [ -c /dev/fuse ]; then mknod -m 666 "$root/dev/fuse" c 10 229; fi
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mount_in /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts
ln -s pts/ptmx "$root/dev/ptmx"
mount_in /dev/shm -t tmpfs -o mode=1777,nosuid,nodev shm
mount_in /run -t tmpfs -o mode=755,nosuid,nodev run
mount_in /tmp -t tmpfs -o mode=1777,nosuid,nodev tmp
mount_in /var/cache/apt/archives --bind "$archives"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb "$@"; }

if [ ${#extra[@]} -gt 0 ] || [ "$user" -eq 1 ]; then
  wanted=("${extra[@]}")
  [ "$user" -eq 0 ] || wanted+=(sudo)
  echo "== installing beforehand: ${wanted[*]} (apt's output: $work/beforehand.log)"
  if ! { in_root apt-get update -qq &&
         in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${wanted[@]}"; } \
       >"$work/beforehand.log" 2>&1; then
    echo "fresh-check: installing ${wanted[*]} failed; the end of $work/beforehand.log:" >&2
    tail -n 20 "$work/beforehand.log" >&2
    exit 1
  fi
fi

# ------------------------------------------------------------------ the repository
commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "fresh-check: note: changes not committed are not checked (the clean system gets $commit)" >&2
fi
if [ "$user" -eq 1 ]; then
  in_root sh -c 'id tester >/dev/null 2>&1 || useradd --create-home --shell /bin/bash tester'
  echo 'tester ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/tester"
  chmod 440 "$root/etc/sudoers.d/tester"
  home=/home/tester
else
  home=/root
fi
rm -rf "$root$home/talvo"
git clone --quiet --no-hardlinks "$repo" "$root$home/talvo"
git -C "$root$home/talvo" checkout --quiet --detach "$commit"
[ "$user" -eq 0 ] || in_root chown -R tester:tester "$home/talvo"

# ------------------------------------------------------------------ the test command
echo "== scripts/test.sh in the clean system ($commit, as $([ "$user" -eq 1 ] && echo tester || echo root))"
log=$work/test.log
run=(/usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "HOME=$home")
[ -z "$jobs" ] || run+=("JOBS=$jobs")
as_user=()
[ "$user" -eq 0 ] || as_user=(--userspec=tester:tester)
# In the background, so that a signal to this script stops the run at once (the trap
# stops what runs in the clean system).
chroot "${as_user[@]}" "$root" "${run[@]}" /bin/bash -c 'cd ~/talvo && scripts/test.sh; status=$?
  echo "== scripts/test.sh ended with status $status"; exit $status' \
  > >(tee "$log") 2>&1 &
set +e
wait $!
status=$?
set -e

# ------------------------------------------------------------------ what ran
echo "== fresh-check: scripts/test.sh exited with $status (the whole output: $log)"
/usr/bin/python3 - "$root$home/talvo/build" <<'EOF'
import os
import sys
import xml.etree.ElementTree as ET


def reason(case):
    """Why a test was skipped: GoogleTest's skip message, else the test's own first lines."""
    out = case.findtext("system-out") or ""
    if "Skipped\n" in out:
        text = out.split("Skipped\n", 1)[1].split("[  SKIPPED ]", 1)[0]
    else:
        text = "\n".join(line for line in out.splitlines() if line.strip())
    lines = [line.strip() for line in text.splitlines() if line.strip()][:3]
    skipped = case.find("skipped")
    why = skipped.get("message") if skipped is not None else case.get("status")
    return f"({why}) " + (" / ".join(lines) if lines else "no reason given")


for build in ("relwithdebinfo", "sanitize"):
    path = os.path.join(sys.argv[1], build, "ctest-results.xml")
    if not os.path.exists(path):
        print(f"{build}: no results (the test command did not get to its tests)")
        continue
    cases = ET.parse(path).getroot().findall("testcase")
    skipped = [c for c in cases if c.get("status") in ("notrun", "disabled")]
    failed = [c for c in cases if c.get("status") == "fail"]
    ran = len(cases) - len(skipped)
    print(f"{build}: {len(cases)} tests, {ran} ran, {ran - len(failed)} passed, "
          f"{len(failed)} failed, {len(skipped)} skipped")
    for c in failed:
        print(f"  failed: {c.get('name')}")
    for c in skipped:
        print(f"  skipped: {c.get('name')}: {reason(c)}")
EOF
exit "$status"
