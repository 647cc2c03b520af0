#!/bin/sh
# A run facing a drive that never answers still writes its report in time.
#
#   dead_drive.sh native WORKDIR PROGRAM CASE
#   dead_drive.sh wine   WORKDIR WINE_RUN PROGRAM CASE
#
# CASE: sem-pastas (-sem-pastas -timeout 10s) or pastas (-pastas
# -pastas-tempo 10s). Native: a dead FUSE file system listed as a block
# device is mounted over /srv in a private mount namespace, so nothing outside
# this test ever sees it; the volume list, the partition usage, the profile
# folder listing and the folder scan of / all meet it. Wine: the dead mount
# sits in the prefix's drive_c, so the calls on drive C: and the scan of C:\
# meet it.
# Exits 77 (skipped) with a message when the machine cannot mount FUSE.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
kind=$1 workdir=$2
shift 2
if [ "$kind" = wine ]; then
    runner=$1 program=$2 case=$3
else
    runner= program=$1 case=$2
fi
case $case in
sem-pastas) options="-sem-pastas -timeout 10s" expect="não respondeu" ;;
pastas) options="-pastas -pastas-tempo 10s -timeout 10s" expect="não respondeu a tempo" ;;
*) echo "unknown case $case" >&2; exit 2 ;;
esac
# Under Wine the calls on drive C: already stall while the drives are listed,
# so C: is left out before any folder of it is walked: the run must still end
# in time, naming the drive that did not answer.
[ "$kind" = wine ] && expect="não respondeu"
# Drive list and profile listing wait 5 s each, collection and scan 10 s
# each plus 2 s to wind down: well under a minute when nothing hangs.
limit=60
mkdir -p "$workdir"

if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED: a dead FUSE mount needs root"
    exit 77
fi

if [ "$kind" = native ]; then
    if ! unshare -m --propagation private true 2>/dev/null; then
        echo "SKIPPED: no private mount namespace (unshare -m) on this machine"
        exit 77
    fi
    # shellcheck disable=SC2086
    exec unshare -m --propagation private python3 "$here/dead_mount.py" --blockdev /srv -- \
        python3 "$here/dead_drive_test.py" "$limit" "$workdir" "$expect" -- "$program" $options
fi

prefix=$(sed -n 's/^export WINEPREFIX=//p' "$runner" | tr -d "'\"")
[ -n "$prefix" ] || prefix=$(dirname "$runner")/prefix
# The prefix is made on the first run; the drive link needs it.
[ -d "$prefix/dosdevices" ] || "$runner" "$program" -version >/dev/null
# The dead mount is a folder of C:, not a drive letter of its own: Wine
# itself stops at the start of every process (even "cmd /c echo") while a
# drive letter leads to a mount that never answers, which no Windows does.
mountpoint="$prefix/drive_c/quorvex-dead"
cleanup() { rmdir "$mountpoint" 2>/dev/null || true; }
trap cleanup EXIT INT TERM
mkdir -p "$mountpoint"
# shellcheck disable=SC2086
QUORVEX_PATH_STYLE=wine python3 "$here/dead_mount.py" "$mountpoint" -- \
    python3 "$here/dead_drive_test.py" "$limit" "$workdir" "$expect" -- "$runner" "$program" $options
