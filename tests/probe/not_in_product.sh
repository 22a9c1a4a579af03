#!/usr/bin/env bash
# The viewer holds nothing of the test probe:
#   not_in_product.sh built TALVO TALVO_PROBE   the built, unstripped viewer: no symbol
#                          of the probe (nm) and none of its texts (strings); the same
#                          checks must find them in TALVO_PROBE, or they prove nothing
#   not_in_product.sh package ROOT   the unpacked package: no file of the probe, no text
#                          of it in its programs and no import of Qt's local sockets
set -euo pipefail
symbols='talvo_probe|StateReport|QtDriver::(Start|Stop|Answer)Reports?|QLocalServer|QLocalSocket'
texts='TALVO_TEST_|TALVO_PROBE'
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
for tool in nm strings; do
  command -v "$tool" >/dev/null || { echo "not_in_product.sh: $tool is missing (Debian package binutils)" >&2; exit 2; }
done

# What of the probe a program holds: its matching symbols, then its matching texts.
probe_in() {
  { nm -C "$1" 2>/dev/null; nm -C -D "$1" 2>/dev/null; } | grep -E "$symbols" | sort -u || true
  strings -a "$1" | grep -E "$texts" | sort -u || true
}

case "${1:-}" in
  built)
    viewer=${2:?usage: not_in_product.sh built TALVO TALVO_PROBE}
    probe=${3:?usage: not_in_product.sh built TALVO TALVO_PROBE}
    # Stripped, nm would see nothing and prove nothing.
    # (grep -c reads all of nm's output: with -q, nm could die of SIGPIPE under pipefail.)
    [ "$(nm -C "$viewer" | grep -c ' TalvoMain(')" -gt 0 ] || fail "$viewer has no symbol table (TalvoMain not in nm)"
    found=$(probe_in "$viewer")
    [ -z "$found" ] || fail "the viewer $viewer holds the probe's:"$'\n'"$found"
    control=$(probe_in "$probe")
    for want in 'talvo_probe::' 'QLocalServer' 'TALVO_PROBE_SOCKET'; do
      grep -q "$want" <<<"$control" || fail "the check does not find $want in $probe"
    done
    ;;
  package)
    root=${2:?usage: not_in_product.sh package ROOT}
    [ -x "$root/usr/bin/talvo" ] || fail "the package has no usr/bin/talvo"
    named=$(find "$root" -iname '*probe*')
    [ -z "$named" ] || fail "the package holds $named"
    while IFS= read -r -d '' program; do
      found=$(probe_in "$program")
      [ -z "$found" ] || fail "the package's ${program#"$root"/} holds the probe's:"$'\n'"$found"
    done < <(find "$root/usr/bin" -type f -print0)
    ;;
  *)
    echo "usage: not_in_product.sh built TALVO TALVO_PROBE | package ROOT" >&2
    exit 2
    ;;
esac
[ "$failed" -eq 0 ] || exit 1
echo "nothing of the probe in ${2}"
