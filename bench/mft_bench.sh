#!/usr/bin/env bash
# MFT benchmark: makes once, under build/, an NTFS image of about 1,000,000
# files (through ntfs-3g: about four minutes), then prints the reader's time
# on the image beside the floor (only reading the MFT's bytes) over several
# runs (QUORVEX_BENCH_RUNS, default 5) with the machine's load, with the page
# cache warm and then with the image dropped from it before each timing, the
# reader's time with one thread, the tree's bytes per folder (mft_bench), and
# the walk's time over the same image mounted through ntfs-3g, checking that
# reader and walk give the same figures and tree. Prints figures only; needs root for the FUSE mount.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
cd "$QUORVEX_ROOT"
export PATH="$PATH:/usr/sbin:/sbin"

work=build/mft-bench
image=$work/milhao.img
release=build/bench-release
mkdir -p "$work"
ntfs_work=$(cd "$work" && pwd)
source tests/folders/ntfs/mount.sh
unmount_stale

if [ ! -f "$work/pronta" ]; then
    rm -f "$image"
    echo "making the image of a million files (once)..."
    started=$SECONDS
    truncate -s 16G "$image"
    mkntfs -q -F -f "$image" >"$work/mkntfs.log" 2>&1
    mount_image "$image" streams_interface=xattr,noatime
    python3 bench/make_ntfs_tree.py "$mounted"
    unmount_all
    echo "image made in $((SECONDS - started)) s ($(du -h "$image" | cut -f1) on disk)"
    touch "$work/pronta"
fi

# QUORVEX_BENCH_BIN_DIR names a folder holding already built mft_bench and
# ntfs-scan to time instead.
bin=${QUORVEX_BENCH_BIN_DIR:-}
if [ -z "$bin" ]; then
    cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEX_TESTS=OFF >/dev/null
    cmake --build "$release" -j 2 --target mft_bench ntfs-scan >/dev/null
fi
bench=${bin:-$release/bench}/mft_bench
scan=${bin:-$release/tools/ntfs-scan}/ntfs-scan

runs=${QUORVEX_BENCH_RUNS:-5}
echo "load before: $(uptime)"
echo "reader and floor, $runs runs (warm cache after the first):"
"$bench" "$image" "$runs" | tee "$work/bench.txt"
echo
echo "the same with the image dropped from the page cache before each timing:"
QUORVEX_BENCH_COLD=1 "$bench" "$image" "$runs" | tee "$work/bench-cold.txt"

# The walk is slow through FUSE: one run, for information.
mount_image "$image" ro,streams_interface=xattr
"$scan" -walk "$mounted" >"$work/walk.json"
unmount_all
seconds() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["seconds"])' "$1"; }
"$scan" "$image" >"$work/mft.json"
walk_s=$(seconds "$work/walk.json")
echo "load after: $(uptime)"
# The same comparison as the tests, at a million files.
python3 tests/folders/ntfs/check_image.py igual "$scan" "$image" "$work/walk.json"
# median FIGURE [FILE]: the median printed for a figure.
median() { sed -n "s/^$1: *median \([0-9.]*\).*/\1/p" "${2:-$work/bench.txt}"; }
echo
echo "summary (medians of $runs runs; see above for the spread):"
echo "  reader                   $(median reader) s"
echo "  reader, one thread       $(median 'reader, one thread') s"
echo "  floor (table bytes only) $(median floor) s"
echo "  ratio reader/floor       $(median 'ratio reader\/floor')"
echo "  cold: reader $(median reader "$work/bench-cold.txt") s, floor $(median floor "$work/bench-cold.txt") s, ratio $(median 'ratio reader\/floor' "$work/bench-cold.txt")"
echo "  walk through ntfs-3g     $walk_s s (one run)"
