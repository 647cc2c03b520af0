#!/usr/bin/env bash
# MFT benchmark: makes once, under build/, an NTFS image of about 1,000,000
# files (through ntfs-3g, which takes several minutes), then prints in one
# run the reader's time on the image, the floor (only reading the MFT's
# bytes from the image) and their ratio, the reader's peak memory, and the
# walk's time over the same image mounted through ntfs-3g, checking that
# both count the same. Warm cache, medians of three runs except the walk.
# Prints figures only; needs root for the FUSE mount.
#
# QUORVEX_BENCH_NTFS_SCAN names an already built ntfs-scan to time instead.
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

tool=${QUORVEX_BENCH_NTFS_SCAN:-$release/tools/ntfs-scan/ntfs-scan}
if [ -z "${QUORVEX_BENCH_NTFS_SCAN-}" ]; then
    cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEX_TESTS=OFF >/dev/null
    cmake --build "$release" -j 2 --target ntfs-scan >/dev/null
fi

python3 bench/mft_bench.py reader "$tool" "$image" "$work/reader.json"
mount_image "$image" ro,streams_interface=xattr
python3 bench/mft_bench.py walk "$tool" "$mounted" "$work/reader.json"
unmount_all
