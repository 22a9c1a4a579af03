#!/usr/bin/env bash
# Folders must include one way: no folder includes a header of a folder that (directly
# or through others) includes one of its own. Prints the folder graph's loops and fails
# when there is one.
set -euo pipefail
top=${1:?usage: layers.sh SOURCE_DIR}
cd "$top"
sources=$(find . -path ./build -prune -o -path ./.git -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort)

declare -A home   # header name -> the folders that hold a file of that name
for f in $sources; do
  home[$(basename "$f")]+="$(dirname "$f") "
done

edges=$(for f in $sources; do
  d=$(dirname "$f")
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" | while read -r h; do
    [ -f "$d/$h" ] && continue                  # a header beside the includer
    for o in ${home[$(basename "$h")]:-}; do
      [ "$o" != "$d" ] && echo "$d $o"
    done
  done
done | sort -u)

[ -n "$edges" ] || { echo "layers.sh: no includes across folders found under $top" >&2; exit 1; }
echo "$(echo "$edges" | wc -l) folder-to-folder include edges"
if ! loops=$(echo "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "folders that include each other in a circle:" >&2
  echo "$loops" >&2
  exit 1
fi
echo "no folder includes from a folder that includes from it"
