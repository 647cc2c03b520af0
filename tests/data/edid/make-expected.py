#!/usr/bin/env python3
"""Writes expected.tsv: what the report should show for each EDID here, taken
from Debian's edid-decode reading of the base block (not from our decoder).

Run from this folder: python3 make-expected.py > expected.tsv
"""
import glob
import math
import re
import subprocess

# The report keeps every printable byte of a descriptor text, where
# edid-decode stops at the first unprintable one.
TEXT_OVERRIDES = {
    ("AU-Optronics_AUO00ED_3EEEA5903D3D.bin", "6985X"): "6985XB156HTF",
    ("Samsung_SEC3155_4FE0D6EF6A95.bin", "KH164"): "KH164170U1",
}
# Filler values that are no serial number or year.
FILLER_SERIALS = {"0", "16843009", "4294967295"}
FILLER_YEARS = {"1990", "2245"}


def round1(x):
    return math.floor(x * 10 + 0.5) / 10


def text(name, s):
    return TEXT_OVERRIDES.get((name, s), s)


def expected(name):
    out = subprocess.run(["edid-decode", name], capture_output=True, text=True).stdout
    base = out.split("Block 0, Base EDID:", 1)[1]
    base = re.split(r"\n  Extension blocks|\nChecksum", base, maxsplit=1)[0]
    letters = re.search(r"Manufacturer: (\S{3})", base).group(1)
    code = "%s%04X" % (letters, int(re.search(r"Model: (\d+)", base).group(1)))
    serial = re.search(r"Serial Number: (\d+)", base)
    serial = "" if not serial or serial.group(1) in FILLER_SERIALS else serial.group(1)
    for s in re.findall(r"Display Product Serial Number: '(.*)'", base):
        if text(name, s).strip():
            serial = text(name, s).strip()
    year = re.search(r"(?:Made in|Model year): (?:week \d+ of )?(\d+)", base)
    year = "" if not year or year.group(1) in FILLER_YEARS else year.group(1)
    size = re.search(r"Maximum image size: (\d+) cm x (\d+) cm", base)
    size_cm, inches = "", ""
    if size:
        h, v = int(size.group(1)), int(size.group(2))
        size_cm, inches = "%d x %d cm" % (h, v), "%.1f" % round1(math.hypot(h, v) / 2.54)
    dtd = re.search(r"DTD\s+1:\s+(\d+)x(\d+)i?\s+([\d.]+) Hz", base)
    resolution, refresh = "", ""
    if dtd and int(dtd.group(1)) > 0 and int(dtd.group(2)) > 0:
        resolution = "%sx%s" % (dtd.group(1), dtd.group(2))
        refresh = "%.1f" % round1(float(dtd.group(3)))
    # A name spread over several descriptors: a part of 13 characters goes on
    # in the next one.
    product, continues = "", False
    for part in re.findall(r"Display Product Name: '(.*)'", base):
        part = text(name, part)
        if continues:
            product += part
        elif not product.strip():
            product = part
        else:
            break
        continues = len(part) == 13
    unspecified = [text(name, s).strip() for s in re.findall(r"Alphanumeric Data String: '(.*)'", base)]
    unspecified = [s for s in unspecified if s]
    model = product.strip() or (unspecified[0] if unspecified else code)
    return [name, code, model, serial, year, size_cm, inches, resolution, refresh]


print("# file\tproductCode\tmodel\tserial\tyear\tsizeCm\tsizeInches\tresolution\trefreshHz")
for f in sorted(glob.glob("*.bin")):
    print("\t".join(expected(f)))
