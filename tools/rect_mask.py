#!/usr/bin/env python3
"""Writes a grey PNG mask of WIDTH x HEIGHT: white inside the rectangles X,Y,W,H, black elsewhere (a
selection made of rectangles, as an image editor's rectangle select without feathering makes it).
    tools/rect_mask.py OUT.png WIDTH HEIGHT X,Y,W,H..."""
import struct
import sys
import zlib


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def main():
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rows = [bytearray(width) for _ in range(height)]
    for rect in sys.argv[4:]:
        x, y, w, h = (int(v) for v in rect.split(","))
        for row in rows[max(y, 0):min(y + h, height)]:
            row[max(x, 0):min(x + w, width)] = b"\xff" * (min(x + w, width) - max(x, 0))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


main()
