#!/usr/bin/env bash
# The folders of the sources are layers, and each may include only from the folders
# below it that cmake/layers.txt names (its own files always); the build reads the same
# table. Every include names its folder from the top of the tree
# ("catalogue/catalogue.h"), so a line shows the layer it reaches into. Prints FILE:LINE
# for each include that breaks the order, names no file from the top of the tree, or
# sits in a folder the table does not know; fails when there is one.
#
#   layers.sh SOURCE_DIR     (the table is always this tree's own cmake/layers.txt)
set -euo pipefail
table=$(cd "$(dirname "$0")/../.." && pwd)/cmake/layers.txt
top=${1:?usage: layers.sh SOURCE_DIR}
cd "$top"
set -f  # the table's "*" is no pattern

# A folder, and the folders it may include from; "*" for anything in the tree. A file
# belongs to the longest folder here that holds it.
declare -A may=()
while IFS=: read -r folder allowed; do
  case "$folder" in ''|'#'*) continue ;; esac
  may[$folder]=$(echo $allowed)
done <"$table"
[ ${#may[@]} -gt 0 ] || { echo "layers.sh: no layers in $table" >&2; exit 1; }

# The table itself is an order: no folder reaches itself through others.
order=$(for f in "${!may[@]}"; do
  for o in ${may[$f]}; do [ "$o" = "*" ] || echo "$o $f"; done
done)
if ! loops=$(tsort <<<"$order" 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "layers.sh: the table of layers has a circle:" >&2
  echo "$loops" >&2
  exit 1
fi

folder_of() {
  local d=$1
  while [ "$d" != "." ]; do
    [ -n "${may[$d]+set}" ] && { echo "$d"; return; }
    d=$(dirname "$d")
  done
}

# The fixture of tests/structure is a tree of its own, with a broken include on purpose.
mapfile -t sources < <(find . \( -path ./build -o -path './build*' -o -path ./.git \
                                 -o -path ./tests/structure/fixture \) -prune -o \
                            -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
[ ${#sources[@]} -gt 0 ] || { echo "layers.sh: no sources under $top" >&2; exit 1; }

broken=0
includes=0
for f in "${sources[@]}"; do
  from=$(folder_of "$(dirname "$f")")
  if [ -z "$from" ]; then
    echo "$f: in no folder of the table of layers (cmake/layers.txt)"
    broken=$((broken + 1))
    continue
  fi
  while IFS=: read -r line header; do
    includes=$((includes + 1))
    if [ ! -f "$header" ]; then
      echo "$f:$line: \"$header\" names no file from the top of the tree"
      broken=$((broken + 1))
      continue
    fi
    to=$(folder_of "$(dirname "$header")")
    [ "$to" = "$from" ] && continue
    ok=0
    for o in ${may[$from]}; do
      [ "$o" = "*" ] || [ "$o" = "$to" ] && ok=1
    done
    if [ $ok -eq 0 ]; then
      echo "$f:$line: includes $header, of ${to:-no layer}; $from may include only from: ${may[$from]:-nothing}"
      broken=$((broken + 1))
    fi
  done < <(awk '/^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
                  h = $0; sub(/^[^"]*"/, "", h); sub(/".*/, "", h); print FNR ":" h }' "$f")
done

if [ $broken -gt 0 ]; then
  echo "layers.sh: $broken include(s) break the order of the layers" >&2
  exit 1
fi
[ $includes -gt 0 ] || { echo "layers.sh: no includes found under $top" >&2; exit 1; }
echo "${#sources[@]} sources, $includes includes, each in the order of the layers"
