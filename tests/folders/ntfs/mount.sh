# Mounting NTFS images through ntfs-3g for scripts that must never leave a
# mount behind (sourced, not run). The caller sets $ntfs_work, a folder for
# the mount points and ntfs-3g's log; unmount_all runs on exit.

ntfs_mounts=()
ntfs_daemons=()

# From the mount table, not stat: a mount whose daemon died cannot be stat'ed.
is_mounted() {
    findmnt -rn --mountpoint "$1" >/dev/null 2>&1
}

unmount_all() {
    local m pid waited
    for m in "${ntfs_mounts[@]}"; do
        if is_mounted "$m"; then
            umount "$m" 2>/dev/null || umount -l "$m" || true
        fi
        rmdir "$m" 2>/dev/null || true
    done
    ntfs_mounts=()
    # ntfs-3g writes its last changes after the unmount returns: the image
    # is complete only once the daemon has ended.
    for pid in "${ntfs_daemons[@]}"; do
        waited=0
        while kill -0 "$pid" 2>/dev/null && [ $waited -lt 600 ]; do
            sleep 0.1
            waited=$((waited + 1))
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "ntfs-3g ($pid) still running a minute after its unmount: stopped" >&2
            kill "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    ntfs_daemons=()
}

# Mounts that a killed earlier run left in $ntfs_work.
unmount_stale() {
    local m
    for m in "$ntfs_work"/mnt.*; do
        if is_mounted "$m"; then
            umount "$m" 2>/dev/null || umount -l "$m" || true
        fi
        rmdir "$m" 2>/dev/null || true
    done
}

trap unmount_all EXIT
trap 'exit 130' INT TERM

# mount_image IMAGE OPTIONS: mounts IMAGE on a fresh folder, named in $mounted.
mount_image() {
    local pid tries=0
    mounted=$(mktemp -d "$ntfs_work/mnt.XXXXXX")
    ntfs_mounts+=("$mounted")
    ntfs-3g -o "no_detach,$2" "$1" "$mounted" >>"$ntfs_work/ntfs-3g.log" 2>&1 &
    pid=$!
    ntfs_daemons+=("$pid")
    until is_mounted "$mounted"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "ntfs-3g could not mount $1 (see $ntfs_work/ntfs-3g.log)" >&2
            return 1
        fi
        tries=$((tries + 1))
        if [ $tries -ge 300 ]; then
            echo "ntfs-3g did not mount $1 within 30 s" >&2
            return 1
        fi
        sleep 0.1
    done
}
