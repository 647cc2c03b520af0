#!/usr/bin/env python3
"""Figures of the MFT benchmark (run by mft_bench.sh).

  mft_bench.py reader TOOL IMAGE OUT_JSON   reader, floor, ratio, memory
  mft_bench.py walk TOOL MOUNTDIR READER_JSON   the walk's time; same counts?
"""
import json
import os
import resource
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "folders", "ntfs"))
import ntfs_image  # noqa: E402

BLOCK = 4 << 20


def scan(cmd):
    started = time.perf_counter()
    out = subprocess.run(cmd, check=True, capture_output=True).stdout
    return time.perf_counter() - started, json.loads(out)


def read_mft(image):
    """Seconds to read every byte of the MFT, run by run, in large blocks:
    what no reader of the table can beat."""
    vol = ntfs_image.Volume(image)
    vol.file.close()
    buf = bytearray(BLOCK)
    view = memoryview(buf)
    started = time.perf_counter()
    left = vol.mft_size
    with open(image, "rb", buffering=0) as f:
        for lcn, length in vol.mft_runs:
            if lcn is None:
                continue
            f.seek(lcn * vol.cluster)
            run = min(length * vol.cluster, left)
            left -= run
            while run > 0:
                n = f.readinto(view[:min(BLOCK, run)])
                if not n:
                    raise IOError("image ends inside the MFT")
                run -= n
    return time.perf_counter() - started, vol


def reader(tool, image, out):
    _, vol = read_mft(image)  # warms the cache for both
    floors = [read_mft(image)[0] for _ in range(3)]
    runs = [scan([tool, image]) for _ in range(3)]
    answer = runs[-1][1]
    if "fallback" in answer:
        print("the reader fell back: %s" % answer["fallback"])
        return 1
    peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    reader_s = statistics.median(a["seconds"] for _, a in runs)
    wall_s = statistics.median(w for w, _ in runs)
    floor_s = statistics.median(floors)
    print("image: %d MFT records (%.0f MiB in %d runs), %d files, %d folders, %d bytes, %d records skipped"
          % (vol.records, vol.mft_size / 2**20, len(vol.mft_runs), answer["files"], answer["folders"],
             answer["bytes"], answer["skippedRecords"]))
    print("median seconds: reader %.3f (whole process %.3f)  floor (MFT bytes only) %.3f" % (reader_s, wall_s, floor_s))
    print("ratio reader/floor: %.2f (aim: at most 2)" % (reader_s / floor_s))
    print("reader peak memory: %d KiB, %d bytes per folder (whole process, MFT buffers included)"
          % (peak_kib, peak_kib * 1024 // max(answer["folders"], 1)))
    with open(out, "w") as f:
        json.dump(answer, f)
    return 0


def walk(tool, mount, reader_json):
    with open(reader_json) as f:
        mft = json.load(f)
    wall, answer = scan([tool, "-walk", mount])
    print("walk through ntfs-3g: %.1f s (whole process %.1f s), ratio walk/reader %.0f"
          % (answer["seconds"], wall, answer["seconds"] / mft["seconds"]))
    same = all(answer[k] == mft[k] for k in ("files", "folders", "bytes"))
    print("reader and walk: " + ("same files, folders and bytes" if same else
          "COUNTS DIFFER: walk %s, reader %s" % ({k: answer[k] for k in ("files", "folders", "bytes")},
                                                 {k: mft[k] for k in ("files", "folders", "bytes")})))
    return 0


if __name__ == "__main__":
    mode = sys.argv[1]
    sys.exit(reader(*sys.argv[2:5]) if mode == "reader" else walk(*sys.argv[2:5]))
