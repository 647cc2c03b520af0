#!/usr/bin/env python3
"""Draws the program icon: renders an SVG with rsvg-convert in every size
Windows asks for and packs the images into one .ico file.

Sizes below 256 px are 32-bit BMP entries (with the 1-bit AND mask that old
readers still expect); the 256 px entry is PNG, as Windows Vista and later
accept. The output depends only on the pixels, so it is the same byte for
byte on every run.

usage: make-ico.py [--rsvg PATH] SVG OUT.ico
"""

import argparse
import os
import struct
import subprocess
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 128, 256)
PNG_FROM = 256  # entries this size and larger are stored as PNG
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def render(rsvg, svg, size):
    """Returns the SVG rendered as PNG bytes, size x size pixels."""
    try:
        out = subprocess.run(
            [rsvg, "-w", str(size), "-h", str(size), "-f", "png", svg],
            check=True, stdout=subprocess.PIPE)
    except (OSError, subprocess.CalledProcessError) as err:
        sys.exit(f"make-ico: {rsvg} could not render {svg}: {err}")
    return out.stdout


def png_chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    pos = len(PNG_SIGNATURE)
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise ValueError("truncated PNG chunk")
        yield kind, body
        pos += 12 + length
        if kind == b"IEND":
            return
    raise ValueError("PNG without IEND")


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(data):
    """Decodes an 8-bit RGBA, non-interlaced PNG into (width, height, rows),
    rows being top-down bytearrays of RGBA pixels."""
    header, idat = None, bytearray()
    for kind, body in png_chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    if header is None:
        raise ValueError("PNG without IHDR")
    width, height, depth, color, _, _, interlace = header
    if (depth, color, interlace) != (8, 6, 0):
        raise ValueError(f"unsupported PNG (depth {depth}, color type {color}, interlace {interlace})")
    raw = zlib.decompress(bytes(idat))
    stride, bpp = width * 4, 4
    if len(raw) != height * (stride + 1):
        raise ValueError("PNG image data has the wrong size")
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prev[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                upleft = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + paeth(left, up, upleft)) & 0xFF
            elif kind != 0:
                raise ValueError(f"bad PNG filter type {kind}")
        rows.append(line)
        prev = line
    return width, height, rows


def png_chunk(kind, body):
    crc = zlib.crc32(kind + body) & 0xFFFFFFFF
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)


def encode_png(width, height, rows):
    """A minimal PNG (no metadata chunks), so the bytes depend only on the pixels."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (PNG_SIGNATURE
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def encode_bmp(width, height, rows):
    """A DIB as icons store it: header with doubled height, bottom-up BGRA
    pixels (straight alpha), then the AND mask (1 = transparent)."""
    pixels = bytearray()
    mask = bytearray()
    mask_stride = (width + 31) // 32 * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def build_ico(images):
    """images: list of (size, entry bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    parser = argparse.ArgumentParser(description="Builds the program's .ico from an SVG drawing.")
    parser.add_argument("--rsvg", default="rsvg-convert", help="rsvg-convert program")
    parser.add_argument("svg")
    parser.add_argument("out")
    args = parser.parse_args()

    images = []
    for size in SIZES:
        try:
            width, height, rows = decode_png(render(args.rsvg, args.svg, size))
        except (ValueError, zlib.error) as err:
            sys.exit(f"make-ico: {size} px image: {err}")
        if (width, height) != (size, size):
            sys.exit(f"make-ico: asked for {size} px, got {width}x{height}")
        entry = encode_png if size >= PNG_FROM else encode_bmp
        images.append((size, entry(width, height, rows)))

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    tmp = args.out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(build_ico(images))
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
