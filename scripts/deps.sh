#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose: "build", "test" (what
# "build" needs, and more) or "check" (what scripts/fresh-check.sh needs on the machine it
# runs on). As root it runs apt-get; otherwise it uses sudo; without sudo it prints the
# line to run.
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

echo "Installing missing packages: ${missing[*]}"
line="apt-get update && apt-get install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Talvo needs these Debian packages. Run this as root, then try again:" >&2
  echo "  $line" >&2
  exit 1
fi
