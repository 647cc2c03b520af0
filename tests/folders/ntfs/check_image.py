#!/usr/bin/env python3
"""Runs ntfs-scan on an NTFS test image and judges its answer.

  check_image.py [--wine RUNNER] igual TOOL IMAGE WALK_JSON
      the reader must give exactly the walk's files, folders, bytes and tree
  check_image.py [--wine RUNNER] danificada TOOL IMAGE WALK_JSON
      IMAGE is a damaged copy of the image WALK_JSON describes: the reader
      either falls back (exit 3 with a reason) or skips records and finds no
      more than the intact image holds; a crash or a hang fails

With --wine, TOOL is a Windows program run through RUNNER and the image is
named by its Wine drive path. Exits 77 (skipped) when the images were not
made on this machine.
"""
import json
import os
import subprocess
import sys

SKIP = 77
FALLBACK = 3
TIMEOUT = 300
COUNTS = ("files", "folders", "bytes")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(wine, tool, image):
    if wine:
        # Wine's drive Z: is the Linux root.
        cmd = [wine, tool, "Z:" + os.path.abspath(image).replace("/", "\\")]
    else:
        cmd = [tool, image]
    try:
        done = subprocess.run(cmd, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        fail("%s still running after %d s" % (" ".join(cmd), TIMEOUT))
    sys.stderr.write(done.stderr.decode("utf-8", "replace"))
    out = done.stdout.decode("utf-8", "replace")
    if done.returncode not in (0, FALLBACK):
        fail("exit code %d (a crash?) from %s\n%s" % (done.returncode, " ".join(cmd), out[:2000]))
    try:
        answer = json.loads(out)
    except ValueError as e:
        fail("stdout is not one JSON object (%s): %r" % (e, out[:500]))
    if not isinstance(answer, dict):
        fail("stdout is not a JSON object: %r" % out[:500])
    return done.returncode, answer


def first_difference(a, b, path):
    """Where two pruned trees first part, or None when equal."""
    for key in ("n", "s", "f", "k"):
        if a.get(key) != b.get(key):
            return "%s: %s is %r in the reader's tree, %r in the walk's" % (path, key, a.get(key), b.get(key))
    ca, cb = a.get("c") or [], b.get("c") or []
    for x, y in zip(ca, cb):
        diff = first_difference(x, y, path + "/" + str(y.get("n")))
        if diff:
            return diff
    if len(ca) != len(cb):
        return "%s: %d children in the reader's tree, %d in the walk's: %s / %s" % (
            path, len(ca), len(cb), [c.get("n") for c in ca], [c.get("n") for c in cb])
    return None


def same_as_walk(code, answer, walk):
    if code != 0:
        fail("the reader fell back on an intact image: %r" % answer)
    for key in COUNTS + ("tree",):
        if key not in answer:
            fail("no %r in the reader's answer" % key)
    for key in COUNTS:
        if answer[key] != walk[key]:
            fail("%s: reader %d, walk %d" % (key, answer[key], walk[key]))
    # The root is named after where each side found the volume: an image
    # file or a mount folder.
    tree, reference = dict(answer["tree"]), dict(walk["tree"])
    tree["n"] = reference["n"] = "\\"
    diff = first_difference(tree, reference, "")
    if diff:
        fail("trees differ at " + diff)
    line = "same as the walk: files %d, folders %d, bytes %d" % tuple(answer[k] for k in COUNTS)
    # The program's report keeps no count of skipped records; ntfs-scan's does.
    if "skippedRecords" in answer:
        line += " (records skipped: %s)" % answer["skippedRecords"]
    print(line)


def safe_on_damage(code, answer, intact):
    if code == FALLBACK:
        if not isinstance(answer.get("fallback"), str) or not answer["fallback"]:
            fail("exit 3 without a fallback reason: %r" % answer)
        print("fell back: " + answer["fallback"])
        return
    skipped = answer.get("skippedRecords")
    if not isinstance(skipped, int) or skipped <= 0:
        fail("the damage went unnoticed: skippedRecords %r" % skipped)
    # Damage only takes away: whatever the reader trusted beyond the intact
    # volume came from a broken record.
    for key in COUNTS:
        if not isinstance(answer.get(key), int) or answer[key] > intact[key]:
            fail("%s: %r on the damaged image, %d on the intact one" % (key, answer.get(key), intact[key]))
    print("skipped %d records: files %d, folders %d, bytes %d" % ((skipped,) + tuple(answer[k] for k in COUNTS)))


def main(args):
    wine = None
    if args[:1] == ["--wine"]:
        wine, args = args[1], args[2:]
    mode, tool, image, walk_json = args
    if not os.path.exists(walk_json):
        print("SKIP: %s was not made on this machine (see the ntfs.images test)" % walk_json)
        return SKIP
    if not os.path.exists(image):
        fail("%s is missing beside %s" % (image, walk_json))
    with open(walk_json, encoding="utf-8") as f:
        walk = json.load(f)
    code, answer = run(wine, tool, image)
    if mode == "igual":
        same_as_walk(code, answer, walk)
    else:
        safe_on_damage(code, answer, walk)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
