#!/usr/bin/env bash
# Makes the NTFS test images once per machine and records what the folder
# walk says of each, mounted through ntfs-3g.
#
#   make_images.sh DIR [WALK_TOOL]
#
# DIR gets casos.img (every case a reader of the master file table must get
# right), simples.img (small, quick, its MFT in many runs) and damaged copies
# of simples.img in danificadas/. A stamp keyed on the recipe skips the work
# on later runs.
# WALK_TOOL is ntfs-scan built for this machine: "WALK_TOOL -walk MOUNTDIR"
# writes IMAGE.walk.json beside each image.
#
# Needs root, /dev/fuse, mkntfs and ntfs-3g; without them it prints why and
# exits 77, which ctest reports as skipped. No mount outlives the script.
set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:?usage: make_images.sh DIR [WALK_TOOL]}
walk_tool=${2-}
skip=77

skip_because() {
    echo "SKIP: $*" >&2
    exit $skip
}
[ "$(id -u)" -eq 0 ] || skip_because "the NTFS images are mounted through FUSE, which needs root here"
[ -c /dev/fuse ] || skip_because "no /dev/fuse"
for tool in mkntfs ntfs-3g ntfsinfo python3; do
    command -v "$tool" >/dev/null || skip_because "$tool not installed (scripts/setup installs ntfs-3g)"
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
# Several presets may ask at once; one makes, the others wait and find it done.
exec 9>"$out/.lock"
flock 9

ntfs_work=$out
source "$here/mount.sh"
unmount_stale

rw_options=streams_interface=xattr,special_files=wsl,compression,noatime

# new_image FILE SIZE MKNTFS_OPTIONS...: an empty formatted volume.
new_image() {
    local file=$1 size=$2
    shift 2
    rm -f "$file"
    truncate -s "$size" "$file"
    mkntfs -q -F -f "$@" "$file" >>"$out/mkntfs.log" 2>&1
}

# expect IMAGE PATH PATTERN WHAT: fails when ntfs-3g did not store a case as
# the tests assume (a later ntfs-3g might not), instead of letting the case
# quietly vanish from the image.
expect() {
    local dump
    dump=$(ntfsinfo -v -F "$2" "$1" 2>&1) || true
    if ! grep -Eq "$3" <<<"$dump"; then
        echo "image $1: $2 should have $4" >&2
        exit 1
    fi
}

make_casos() {
    local img=$out/casos.img.new
    new_image "$img" 2G
    mount_image "$img" "$rw_options" || exit 1
    python3 "$here/fill_image.py" casos-antes "$mounted"
    unmount_all
    mount_image "$img" "$rw_options" || exit 1
    python3 "$here/fill_image.py" casos "$mounted"
    unmount_all
    expect "$img" /esparsos/fragmentado.bin 'Dumping attribute \$ATTRIBUTE_LIST' "an attribute list"
    expect "$img" /esparsos/buracos.bin 'File attributes:.*SPARSE' "the sparse flag"
    expect "$img" /comprimida/texto.txt 'File attributes:.*COMPRESSED' "the compressed flag"
    expect "$img" /fluxos/documento.txt 'Dumping attribute \$DATA.*' "a data stream"
    expect "$img" /fluxos/documento.txt "Attribute name:[[:space:]]+'resumo'" "a named stream"
    expect "$img" "/atalhos/para pasta" 'Reparse tag:.*symlink' "a symbolic link reparse point"
    expect "$img" /atalhos/juncao 'Reparse tag:.*mount point' "a junction reparse point"
    expect "$img" "/nomes curtos/RELATO~1.XLS" 'Namespace:.*DOS' "a DOS name"
    python3 "$here/ntfs_image.py" reused "$img" 1000
    mv "$img" "$out/casos.img"
}

make_simples() {
    local img=$out/simples.img.new
    # Clusters smaller than a record: the boot sector then counts records in
    # clusters, not as a negative power of two.
    new_image "$img" 12M -c 512 -s 512
    mount_image "$img" "$rw_options" || exit 1
    python3 "$here/fill_image.py" simples "$mounted"
    unmount_all
    python3 "$here/ntfs_image.py" mft-runs "$img" 4
    mv "$img" "$out/simples.img"
}

key=$(cat "$here/make_images.sh" "$here/fill_image.py" "$here/ntfs_image.py" "$here/damage_images.py" "$here/mount.sh" |
    sha256sum | cut -c1-16)-$(ntfs-3g --version 2>&1 | head -1 | tr -cd '0-9.')
if [ "$(cat "$out/stamp" 2>/dev/null)" != "$key" ]; then
    started=$SECONDS
    rm -rf "$out"/*.img "$out"/*.walk.json* "$out"/*.log "$out/danificadas" "$out/stamp"
    echo "making the NTFS test images in $out (once)..."
    make_casos
    make_simples
    python3 "$here/damage_images.py" "$out/simples.img" "$out/danificadas"
    echo "$key" >"$out/stamp"
    echo "images made in $((SECONDS - started)) s"
fi

# The walk's answer is recorded again when the sources that shape it change
# (the walk, pruning, the tree's JSON, the tool), not on every rebuild of the
# tool: walking the 2,000-deep chain through ntfs-3g takes most of a minute.
repo=$(cd "$here/../../.." && pwd)
walk_key=$key-$(cd "$repo" && cat src/folders/scan.* src/folders/tree.* src/platform/linux/scan_listing.* \
    src/model/json.* src/model/report.* tools/ntfs-scan/* 2>/dev/null | sha256sum | cut -c1-16)
for img in "$out/casos.img" "$out/simples.img"; do
    json=$img.walk.json
    if [ "$(cat "$json.key" 2>/dev/null)" != "$walk_key" ] && [ -n "$walk_tool" ] && [ -x "$walk_tool" ]; then
        started=$SECONDS
        mount_image "$img" ro,streams_interface=xattr || exit 1
        "$walk_tool" -walk "$mounted" >"$json.new"
        unmount_all
        mv "$json.new" "$json"
        echo "$walk_key" >"$json.key"
        echo "walk of $(basename "$img") recorded in $((SECONDS - started)) s"
    fi
    [ -s "$json" ] || skip_because "no walk recorded for $img: build the native ntfs-scan first (cmake --build --preset native)"
done
