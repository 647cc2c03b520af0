#!/usr/bin/env python3
"""A file system that stops answering: the stand-in for a network share whose
server is gone or a USB disk that hangs.

    dead_mount.py [--blockdev] DIR -- COMMAND...

Mounts a FUSE file system on DIR that answers the kernel's INIT and then
nothing, so that every stat, statfs or listing under DIR waits; runs COMMAND
with QUORVEX_DEAD_MOUNT=DIR in its environment; then releases every caller by
aborting the FUSE connection and unmounts DIR, also when COMMAND fails or the
script is interrupted. Exits with COMMAND's exit code.

--blockdev mounts it as "fuseblk" over a loop device, so that the mount table
lists it with a /dev/ device like a local disk (an NTFS disk read through
FUSE looks the same).

Needs root and /dev/fuse; without them it prints why and exits with 77, the
code the tests treat as skipped.
"""
import ctypes
import os
import signal
import struct
import subprocess
import sys
import tempfile

SKIP = 77
FUSE_INIT = 26
IN_HEADER = struct.Struct("<IIQQIIIHH")  # len, opcode, unique, nodeid, uid, gid, pid, extlen, padding
OUT_HEADER = struct.Struct("<IiQ")      # len, error, unique
# major, minor, max_readahead, flags, max_background, congestion_threshold,
# max_write, time_gran, max_pages, map_alignment, flags2, unused[7]
INIT_OUT = struct.Struct("<IIIIHHIIHHI7I")

libc = ctypes.CDLL(None, use_errno=True)


def skip(why):
    print(f"SKIPPED: {why}", flush=True)
    sys.exit(SKIP)


def mount(source, target, fstype, options):
    if libc.mount(source.encode(), target.encode(), fstype.encode(), 0, options.encode()) != 0:
        err = ctypes.get_errno()
        raise OSError(err, f"mount {fstype} on {target}: {os.strerror(err)}")


def answer_init(fd):
    request = os.read(fd, 1 << 20)
    length, opcode, unique = IN_HEADER.unpack_from(request)[:3]
    if opcode != FUSE_INIT:
        raise RuntimeError(f"expected INIT, got opcode {opcode}")
    major, minor, readahead = struct.unpack_from("<III", request, IN_HEADER.size)
    body = INIT_OUT.pack(7, min(minor, 31), readahead, 0, 16, 12, 1 << 17, 1, 32, 0, 0, *([0] * 7))
    os.write(fd, OUT_HEADER.pack(OUT_HEADER.size + len(body), 0, unique) + body)


def connection_of(target):
    """The fusectl number of the mount on target, from the mount table (a
    stat of the mount itself would hang)."""
    with open("/proc/self/mountinfo") as f:
        for line in f:
            fields = line.split()
            if fields[4] == target:
                major, minor = (int(x) for x in fields[2].split(":"))
                return str(major << 20 | minor)  # the kernel's own device number
    return None


def abort_file(target):
    """The file that aborts the connection of the mount on target."""
    conn = connection_of(target)
    if not conn:
        return None
    if not os.path.isdir(f"/sys/fs/fuse/connections/{conn}"):
        subprocess.run(["mount", "-t", "fusectl", "none", "/sys/fs/fuse/connections"], check=False)
    return f"/sys/fs/fuse/connections/{conn}/abort"


def release(target, loop):
    abort = abort_file(target)
    if abort:
        try:
            with open(abort, "w") as f:
                f.write("1")
        except OSError as e:
            print(f"dead_mount: {abort}: {e}", file=sys.stderr)
        subprocess.run(["umount", "-l", target], check=False)
    if loop:
        subprocess.run(["losetup", "-d", loop], check=False)


def main():
    args = sys.argv[1:]
    blockdev = args[:1] == ["--blockdev"]
    if blockdev:
        args = args[1:]
    if len(args) < 3 or args[1] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    target, command = os.path.abspath(args[0]), args[2:]
    if os.geteuid() != 0:
        skip("a dead FUSE mount needs root")
    if not os.path.exists("/dev/fuse"):
        skip("no /dev/fuse on this machine")
    os.makedirs(target, exist_ok=True)

    fd = os.open("/dev/fuse", os.O_RDWR)
    loop = None
    backing = None
    options = f"fd={fd},rootmode=40000,user_id=0,group_id=0"
    # Released on SIGTERM/SIGINT too: a mount left behind would hang
    # whatever touches it later.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        if blockdev:
            backing = tempfile.NamedTemporaryFile(prefix="qv-dead-", suffix=".img")
            backing.truncate(1 << 20)
            backing.flush()
            found = subprocess.run(["losetup", "-f", "--show", backing.name], capture_output=True, text=True)
            if found.returncode != 0:
                skip(f"no loop device: {found.stderr.strip()}")
            loop = found.stdout.strip()
            mount(loop, target, "fuseblk", options + ",blksize=4096")
        else:
            mount("quorvex-dead", target, "fuse", options)
        answer_init(fd)
        env = dict(os.environ, QUORVEX_DEAD_MOUNT=target, QUORVEX_DEAD_ABORT=abort_file(target) or "")
        return subprocess.run(command, env=env).returncode
    finally:
        release(target, loop)
        os.close(fd)
        if backing:
            backing.close()


if __name__ == "__main__":
    sys.exit(main())
