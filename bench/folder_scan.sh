#!/usr/bin/env bash
# Folder-scan benchmark: builds a reproducible tree of about 1,000,000 files
# under build/ once, then times quorvex's scan beside gdu, du and a bare
# parallel walk (fd) on it (three runs each on a warm cache, medians printed)
# and checks the scanned bytes and files against find's sum of regular file
# sizes. Prints figures only.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
cd "$QUORVEX_ROOT"

tree=build/bench-tree/arvore
release=build/bench-release
if [ ! -f build/bench-tree/pronta ]; then
    rm -rf build/bench-tree
    mkdir -p build/bench-tree
    echo "building the tree (once)..."
    python3 bench/make_tree.py "$tree"
    touch build/bench-tree/pronta
fi

# QUORVEX_BENCH_BIN names an already built folder_scan to time instead.
bin=${QUORVEX_BENCH_BIN:-$release/bench/folder_scan}
if [ -z "${QUORVEX_BENCH_BIN-}" ]; then
    cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEX_TESTS=OFF >/dev/null
    cmake --build "$release" -j 2 --target folder_scan >/dev/null
fi

# Reference: every path of a regular file, hard links included.
read -r ref_files ref_bytes < <(find "$tree" -xdev -type f -printf '%s\n' | awk '{n++; s+=$1} END {printf "%d %.0f\n", n, s}')
echo "reference (find): files $ref_files bytes $ref_bytes"

calc() { python3 -c "print($1)"; }

# median_time CMD...: runs CMD three times and prints the median wall time.
median_time() {
    local times=()
    for _ in 1 2 3; do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        times+=("$(calc "round($end - $start, 3)")")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}

"$bin" "$tree" >/dev/null  # warm the cache
out=$("$bin" "$tree")
echo "quorvex: $out"
read -r _ files _ folders _ _ _ bytes _ _ _ peak _ _ <<<"$out"
[ "$files" = "$ref_files" ] && echo "files equal the reference" || echo "FILES DIFFER from the reference"
[ "$bytes" = "$ref_bytes" ] && echo "bytes equal the reference" || echo "BYTES DIFFER from the reference"
echo "peak memory per folder: $(calc "$peak * 1024 // $folders") bytes (whole process)"

t_quorvex=$(median_time "$bin" "$tree")
t_find=$(median_time find "$tree" -xdev -printf '')
t_du=$(median_time du -sxl --apparent-size -B1 "$tree")
echo "median seconds: quorvex $t_quorvex  du $t_du  find (one-thread walk) $t_find"
echo "ratio quorvex/du: $(calc "round($t_quorvex / $t_du, 2)")"
if command -v gdu >/dev/null; then
    t_gdu=$(median_time gdu -n -p -x "$tree")
    echo "median seconds: gdu $t_gdu"
    echo "ratio quorvex/gdu: $(calc "round($t_quorvex / $t_gdu, 2)")"
else
    echo "gdu not installed (scripts/setup installs it)"
fi
# A bare parallel walk: fd reads every folder on as many threads, but asks
# the system for nothing beyond the listing, so it is the floor of any scan.
if command -v fdfind >/dev/null; then
    t_fd=$(median_time fdfind -uu --one-file-system . "$tree")
    echo "median seconds: fd (bare parallel walk) $t_fd"
    echo "ratio quorvex/fd: $(calc "round($t_quorvex / $t_fd, 2)")"
else
    echo "fd not installed (scripts/setup installs it)"
fi
