#!/bin/sh
# Every folder of src/ sits on a layer and may include only its own folder and
# folders on lower layers; peers on one layer stay apart, so that any of them
# can change without the others noticing. Usage: layers_test.sh SRC_DIR
set -eu
src=${1:?usage: layers_test.sh SRC_DIR}

# The layers, lowest first; one line per layer.
layers='base
model platform
collect report folders
collectors analysis stress
app'

find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while read -r file; do
    sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"/]*\)/.*".*|\1|p' "$file" |
        sed "s|^|${file#"$src"/} |"
done | awk -v layers="$layers" '
    BEGIN {
        n = split(layers, rows, "\n")
        for (i = 1; i <= n; i++) {
            m = split(rows[i], names, " ")
            for (j = 1; j <= m; j++) level[names[j]] = i
        }
    }
    {
        split($1, parts, "/")
        from = parts[1]; to = $2
        if (!(from in level)) { print $1 ": folder " from " has no layer"; bad = 1; next }
        if (!(to in level)) { print $1 ": includes " to "/, which has no layer"; bad = 1; next }
        if (to != from && level[to] >= level[from]) {
            print $1 ": " from "/ may not include " to "/"
            bad = 1
        }
        count++
    }
    END {
        if (count == 0) { print "no includes found under the source folder"; exit 1 }
        exit bad
    }'
