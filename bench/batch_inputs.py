#!/usr/bin/env python3
"""The pictures of bench/batch_bench.sh: COUNT pictures of about one megapixel, each an object on a
transparent background, in turn a star (the peers' star of make_inputs.py, moved and tinted), a line
of text and a photo-like cut-out (a smooth colour field with fine grain inside a soft-edged rounded
rectangle). Deterministic: the same COUNT always gives the same files.

usage: batch_inputs.py PEERS_DIR COUNT OUTDIR    (PEERS_DIR holds make_inputs.py)
Needs numpy and Pillow (Debian: python3-numpy python3-pil) and, for the text, a DejaVu font
(fonts-dejavu-core); without one, Pillow's own small font is scaled up.
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

WORDS = ["SALE", "GOLD", "NEW", "Label", "Badge", "PRO", "Team", "Shop", "Best", "Hello"]
FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"]


def star(base, i):
    rng = np.random.default_rng(i)
    dx, dy = rng.integers(-40, 41, size=2)
    a = np.roll(np.asarray(base), (int(dy), int(dx)), axis=(0, 1)).astype(np.float64)
    tint = rng.uniform(0.7, 1.0, size=3)
    a[..., :3] *= tint
    return Image.fromarray(np.round(a).astype(np.uint8), "RGBA")


def text(i):
    rng = np.random.default_rng(1000 + i)
    w, h = 1400, 700
    font = None
    for path in FONTS:
        if os.path.exists(path):
            font = ImageFont.truetype(path, 230)
            break
    word = "%s %03d" % (WORDS[i % len(WORDS)], i)
    colour = tuple(int(c) for c in rng.integers(40, 230, size=3)) + (255,)
    if font is None:  # Pillow's own font, drawn small and scaled up
        small = Image.new("RGBA", (w // 8, h // 8), (0, 0, 0, 0))
        ImageDraw.Draw(small).text((4, h // 32), word, fill=colour, font=ImageFont.load_default())
        return small.resize((w, h), Image.BILINEAR)
    picture = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    box = draw.textbbox((0, 0), word, font=font)
    x = (w - (box[2] - box[0])) // 2 - box[0]
    y = (h - (box[3] - box[1])) // 2 - box[1]
    draw.text((x, y), word, fill=colour, font=font)
    return picture


def photo(i):
    rng = np.random.default_rng(2000 + i)
    w, h = 1150, 870
    # A smooth colour field: coarse random colours blown up, with fine grain over it.
    coarse = Image.fromarray(rng.integers(30, 226, size=(6, 8, 3), dtype=np.uint8), "RGB")
    field = np.asarray(coarse.resize((w, h), Image.BICUBIC)).astype(np.float64)
    field += rng.normal(0, 6, size=(h, w, 1))
    rgb = np.clip(np.round(field), 0, 255).astype(np.uint8)
    # A rounded rectangle with a soft edge, 60 pixels in from the sides.
    y, x = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    r = 90.0
    qx = np.maximum(np.abs(x - w / 2) - (w / 2 - 60 - r), 0)
    qy = np.maximum(np.abs(y - h / 2) - (h / 2 - 60 - r), 0)
    sdf = np.sqrt(qx * qx + qy * qy) - r
    alpha = np.round(np.clip(0.5 - sdf / 1.5, 0, 1) * 255).astype(np.uint8)
    rgb[alpha == 0] = 0
    return Image.fromarray(np.dstack([rgb, alpha]), "RGBA")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    peers, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    sys.path.insert(0, peers)
    import make_inputs  # the peers' star

    os.makedirs(out, exist_ok=True)
    base = make_inputs.make(1000)
    for i in range(count):
        kind = ("star", "text", "photo")[i % 3]
        picture = star(base, i) if kind == "star" else text(i) if kind == "text" else photo(i)
        picture.save(os.path.join(out, "%s%03d.png" % (kind, i)), optimize=False, compress_level=6)


if __name__ == "__main__":
    main()
