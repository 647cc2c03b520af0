#!/usr/bin/env python3
"""The Windows program reads NTFS volumes through their master file table
under Wine, end to end, and gives the walk's answer.

  wine_volume_test.py EXE NATIVE_NTFS_SCAN IMAGES_DIR WORKDIR

Every test image (the intact ones and the damaged copies) becomes a drive
of a Wine prefix of this test's own: "L::" is linked to the image, which is
what Wine opens as the raw volume \\\\.\\L:, and "L:" to an empty folder,
which is what a walk of L:\\ would see. One run of `EXE -pastas` then
scans every drive. An intact image must give exactly what the walk of the
mounted image gave (files, folders, bytes, tree); a damaged copy must give
what the native `ntfs-scan` gives of the image file, or, where that falls
back, the empty folder's walk: the fallback happened once and nothing of
the table's read was left in the figures.

Needs root (the images are made through FUSE), Wine and the images of
make_images.sh; without them it says why and exits 77 (skipped).
"""
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_image  # noqa: E402

SKIP = 77
RUN_TIMEOUT = 300


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wine_env(prefix):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d")
    # Wine cannot reach accented names under the C locale.
    env["LC_ALL"] = "C.UTF-8"
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


def quiet(cmd, env, timeout=RUN_TIMEOUT):
    # Wine's services must not inherit this script's pipes.
    return subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=timeout).returncode


def make_prefix(prefix, env):
    """The prefix is this test's alone: its drive links change while no
    process of it runs, which a prefix other tests share cannot allow."""
    ready = os.path.join(prefix, ".quorvex-ready")
    if os.path.exists(ready):
        return
    started = time.monotonic()
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(prefix)
    if quiet(["wineboot", "-i"], env) != 0:
        fail("wineboot could not make the prefix " + prefix)
    quiet(["wineserver", "-w"], env)
    open(ready, "w").close()
    print("Wine prefix made in %.0f s" % (time.monotonic() - started))


def link_drives(prefix, work, images):
    """Drive letters from D: on, one per image; every other letter but C:
    goes, Z: (the whole Linux root) first of all."""
    devices = os.path.join(prefix, "dosdevices")
    for name in os.listdir(devices):
        if name.endswith(":") and name != "c:" or name.endswith("::"):
            os.unlink(os.path.join(devices, name))
    drives = {}
    for letter, image in zip("defghijklmnopqrstuvwxy", images):
        empty = os.path.join(work, "vazia-" + letter)
        shutil.rmtree(empty, ignore_errors=True)
        os.makedirs(empty)
        os.symlink(empty, os.path.join(devices, letter + ":"))
        os.symlink(os.path.abspath(image), os.path.join(devices, letter + "::"))
        drives[letter.upper() + ":\\"] = image
    return drives


def native_answer(tool, image):
    done = subprocess.run([tool, image], capture_output=True, timeout=RUN_TIMEOUT)
    if done.returncode not in (0, check_image.FALLBACK):
        fail("%s %s: exit code %d" % (tool, image, done.returncode))
    return done.returncode, json.loads(done.stdout.decode("utf-8"))


def as_answer(root):
    """A report root in ntfs-scan's terms, for check_image's comparison."""
    return {"files": root["files"], "folders": root["dirs"], "bytes": root["scannedBytes"], "tree": root["tree"]}


def judge(name, root, expected):
    """expected is the walk's or ntfs-scan's answer, or None where ntfs-scan
    falls back: then the empty folder was walked, and only it."""
    if root is None:
        fail("%s is not among the report's roots" % name)
    if expected is None:
        got = (root["files"], root["dirs"], root["scannedBytes"])
        if got != (0, 1, 0):
            fail("%s: the reader falls back here, so only the empty folder should have been walked; "
                 "files, folders and bytes are %r" % (name, got))
        print("%s: fell back to the walk" % name)
        return
    print(name + ": ", end="")
    check_image.same_as_walk(0, as_answer(root), expected)


def main(args):
    exe, native_tool, images_dir, work = (os.path.abspath(a) for a in args)
    if os.geteuid() != 0:
        skip("the NTFS images are made through FUSE, which needs root here")
    for tool in ("wine", "wineboot", "wineserver"):
        if not shutil.which(tool):
            skip(tool + " is not installed")
    intact = [os.path.join(images_dir, n + ".img") for n in ("casos", "simples")]
    for image in intact:
        if not os.path.exists(image + ".walk.json"):
            skip("%s was not made on this machine (see the ntfs.images test; it needs ntfs-3g)" % image)
    damaged_dir = os.path.join(images_dir, "danificadas")
    damaged = sorted(os.path.join(damaged_dir, n) for n in os.listdir(damaged_dir) if n.endswith(".img"))
    if not damaged:
        fail("no damaged copies in " + damaged_dir)
    if not os.access(native_tool, os.X_OK):
        skip("the native ntfs-scan %s is not built (cmake --build --preset native)" % native_tool)

    started = time.monotonic()
    os.makedirs(work, exist_ok=True)
    work = os.path.abspath(work)
    prefix = os.path.join(work, "prefix")
    env = wine_env(prefix)
    # A server of this prefix still running would not see new drive links.
    quiet(["wineserver", "-k"], env)
    quiet(["wineserver", "-w"], env)
    make_prefix(prefix, env)
    drives = link_drives(prefix, work, intact + damaged)

    report = os.path.join(work, "relatorio.json")
    if os.path.exists(report):
        os.unlink(report)
    cmd = ["wine", exe, "-pastas", "-no-open", "-json", "relatorio.json", "-o", "relatorio.html",
           "-timeout", "60s", "-pastas-tempo", "120s"]
    try:
        done = subprocess.run(cmd, cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        fail("the program was still running after %d s" % RUN_TIMEOUT)
    finally:
        quiet(["wineserver", "-k"], env)
    if done.returncode != 0 or not os.path.exists(report):
        fail("exit code %d, report %s\n%s\n%s" % (done.returncode, "written" if os.path.exists(report) else "missing",
                                                  done.stdout.decode("utf-8", "replace")[-3000:],
                                                  done.stderr.decode("utf-8", "replace")[-3000:]))
    with open(report, encoding="utf-8") as f:
        folders = json.load(f)["folders"]
    if folders.get("partial"):
        fail("the scan ran out of time: %r" % folders.get("partialReason"))
    roots = {r["path"]: r for r in folders["roots"]}

    for path, image in drives.items():
        name = "%s (%s)" % (path, os.path.basename(image))
        if image in intact:
            with open(image + ".walk.json", encoding="utf-8") as f:
                expected = json.load(f)
        else:
            code, answer = native_answer(native_tool, image)
            expected = None if code == check_image.FALLBACK else answer
        judge(name if image in intact else name + " against ntfs-scan", roots.get(path), expected)
    print("%d drives read under Wine in %.0f s" % (len(drives), time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
