#!/usr/bin/env python3
"""The program facing a drive that never answers ends its run anyway.

    dead_drive_test.py LIMIT_SECONDS WORKDIR EXPECT -- COMMAND...

Run under dead_mount.py, which provides the dead mount. COMMAND is the
program with its options, without -o and -json, which are added here. The
run must print its summary and write the HTML and JSON reports within
LIMIT_SECONDS, even though one of its threads may still be stuck inside the
system; then the mount is released (QUORVEX_DEAD_ABORT) so the process can
go, and it must end with exit code 0. EXPECT is a text the JSON report must
contain: the run names what did not answer.

Prints the time to the written report.
"""
import json
import os
import subprocess
import sys
import time


def main():
    limit, workdir, expect = float(sys.argv[1]), sys.argv[2], sys.argv[3]
    if sys.argv[4] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    command = sys.argv[5:]
    os.makedirs(workdir, exist_ok=True)
    html = os.path.join(workdir, "dead.html")
    js = os.path.join(workdir, "dead.json")
    out_path = os.path.join(workdir, "dead.out")
    for f in (html, js):
        if os.path.exists(f):
            os.remove(f)
    # A path the program gets as it would on its own system.
    to_program = os.environ.get("QUORVEX_PATH_STYLE") == "wine"
    arg = (lambda p: "Z:" + p.replace("/", "\\")) if to_program else (lambda p: p)
    start = time.monotonic()
    with open(out_path, "wb") as out:
        proc = subprocess.Popen(command + ["-no-open", "-o", arg(html), "-json", arg(js)], stdout=out,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        written = None
        seen = 0
        while time.monotonic() - start < limit:
            text = open(out_path, "rb").read().decode("utf-8", "replace")
            lines = text.splitlines()
            for line in lines[seen:]:
                print(f"[{time.monotonic() - start:5.1f} s] {line}", flush=True)
            seen = len(lines)
            if "  GPU:" in text and os.path.exists(js):
                written = time.monotonic() - start
                break
            if proc.poll() is not None:
                break
            time.sleep(0.2)
        abort = os.environ.get("QUORVEX_DEAD_ABORT")
        if abort:
            with open(abort, "w") as f:
                f.write("1")
        try:
            code = proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            code = None
    if written is None:
        print(f"FAIL: no summary and JSON within {limit:.0f} s (exit code {code})")
        return 1
    print(f"report written after {written:.1f} s (limit {limit:.0f} s); exit code {code}")
    if code != 0:
        print("FAIL: the run did not end with exit code 0")
        return 1
    if not os.path.getsize(html):
        print("FAIL: empty HTML report")
        return 1
    with open(js, encoding="utf-8") as f:
        report = f.read()
    json.loads(report)
    if expect not in report:
        print(f"FAIL: the JSON report does not mention {expect!r}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
