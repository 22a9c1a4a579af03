#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose: "build", "test" (what
# "build" needs, and more) or "check" (what scripts/fresh-check.sh needs on the machine it
# runs on). As root it runs apt-get; otherwise it uses sudo; without sudo it prints the
# line to run.
#
# apt's own output goes to build/setup.log; the terminal gets one line a step (what is
# missing, how much apt installs for it, done), and the log's end when apt fails.
set -euo pipefail
purpose=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
wanted=()
while read -r kind pkg; do
  case "$kind" in ''|'#'*) continue ;; esac
  if [ "$kind" = "$purpose" ] || { [ "$kind" = build ] && [ "$purpose" = test ]; }; then
    wanted+=("$pkg")
  fi
done < "$here/packages.txt"

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get update && apt-get install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Talvo needs these Debian packages (for \"$purpose\"): ${missing[*]}" >&2
  echo "Run this as root, then try again:" >&2
  echo "  $line" >&2
  exit 1
fi

mkdir -p "$here/../build"
log=$(cd "$here/../build" && pwd)/setup.log
: >"$log"
apt_step() {   # apt_step WHAT COMMAND...: the command's output in the log, its failure shown
  if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "$@" >>"$log" 2>&1; then
    echo "deps.sh: $1 failed; the end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}
echo "== installing the ${#missing[@]} missing Debian packages for \"$purpose\" (apt's output: $log)"
# sudo asks for the password here, on the terminal, before the quiet steps.
[ ${#as_root[@]} -eq 0 ] || sudo -v
echo "   updating the package lists"
apt_step apt-get update
# How much: apt's own summary, from a run that answers no.
plan=$("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install --assume-no "${missing[@]}" 2>&1 || true)
echo "$plan" >>"$log"
count=$(sed -n 's/.* \([0-9][0-9]*\) newly installed.*/\1/p' <<<"$plan")
disk=$(sed -n 's/^After this operation, \(.*\) of additional disk space will be used.*/\1/p' <<<"$plan")
echo "   installing ${count:-?} packages with what they need (${disk:-?} on disk): ${missing[*]}"
apt_step apt-get install -y -q "${missing[@]}"
echo "   done"
