#!/usr/bin/env python3
"""Tells whether two PNG files hold the same pixels: 8 or 16 bits a sample (16-bit samples compared by
their high byte, as an 8-bit picture widened to 16 bits keeps it), grey or colour, with or without
transparency (none counts as opaque). Exit status 0 when they do, 1 with a line saying where they differ.
With --visible, the colours that fully transparent pixels hide are not compared (image editors drop them).
    tools/same_pixels.py [--visible] A.png B.png"""
import struct
import sys
import zlib


def rgba(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if interlace or depth not in (8, 16) or colour not in (0, 2, 4, 6):
        raise SystemExit(f"{path}: only plain 8- and 16-bit grey or colour pictures are compared")
    samples = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    step = samples * depth // 8
    stride = width * step
    raw = zlib.decompress(idat)
    rows, prior = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prior[i]
            c = prior[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prior = line
    out = bytearray()
    for line in rows:
        high = line[::2] if depth == 16 else line
        for x in range(width):
            px = high[x * samples:(x + 1) * samples]
            if colour == 0:
                out += bytes((px[0], px[0], px[0], 255))
            elif colour == 4:
                out += bytes((px[0], px[0], px[0], px[1]))
            elif colour == 2:
                out += px + b"\xff"
            else:
                out += px
    return width, height, bytes(out)


def main():
    args = sys.argv[1:]
    visible = args[:1] == ["--visible"]
    if visible:
        args = args[1:]
    if len(args) != 2:
        raise SystemExit(__doc__)
    (wa, ha, a), (wb, hb, b) = rgba(args[0]), rgba(args[1])
    if (wa, ha) != (wb, hb):
        print(f"sizes differ: {wa}x{ha} and {wb}x{hb}")
        return 1
    def same(i):
        return a[i:i + 4] == b[i:i + 4] or (visible and a[i + 3] == 0 and b[i + 3] == 0)

    differing = [i // 4 for i in range(0, len(a), 4) if not same(i)]
    if differing:
        first = differing[0]
        print(f"{len(differing)} pixels differ, the first at ({first % wa}, {first // wa})")
        return 1
    return 0


sys.exit(main())
