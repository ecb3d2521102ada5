#!/usr/bin/env python3
"""Renders the example view sequence: three balls in front of a striped wall,
seen from twelve camera positions along a horizontal line, so that near balls
shift more between views than far ones (parallax).

The views are made for an 8 x 10 inch print at 600 ppi behind a 60 lpi sheet:
6000 rows, one per printed row, and 480 columns, one per lens, since behind
the lenses each view shows one column per lens. A view therefore looks ten
times narrower than the print; the interlacer widens it to the page."""
import pathlib
import struct
import sys
import zlib

import numpy as np

PAGE_WIDTH, PAGE_HEIGHT = 8.0, 10.0  # inches
COLUMNS, ROWS, VIEWS = 480, 6000, 12
# Balls from far to near: centre x and y (inches), radius (inches), shift across the
# whole camera sweep (inches), colour.
BALLS = [(3.0, 3.4, 1.4, 0.25, (240, 200, 60)), (5.4, 5.8, 1.6, 0.6, (60, 190, 110)),
         (3.4, 7.6, 1.2, 1.1, (220, 70, 60))]


def write_png(path, rgb):
    height, width, _ = rgb.shape
    rows = b"".join(b"\0" + rgb[y].tobytes() for y in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


def render(shift):
    """shift runs from -0.5 (leftmost camera) to 0.5 (rightmost)."""
    x = (np.arange(COLUMNS, dtype=np.float32) + 0.5) * (PAGE_WIDTH / COLUMNS)
    y = (np.arange(ROWS, dtype=np.float32) + 0.5) * (PAGE_HEIGHT / ROWS)
    # The far wall: soft vertical stripes, moving a little against the camera.
    wall = 0.5 + 0.5 * np.sin((x + 0.1 * shift) * (2 * np.pi / 0.6))
    row = np.stack([70 + 60 * wall, 90 + 50 * wall, 140 + 60 * wall], axis=-1)
    image = np.broadcast_to(row, (ROWS, COLUMNS, 3)).copy()
    edge = PAGE_WIDTH / COLUMNS  # anti-aliasing width, one column
    for cx, cy, radius, parallax, colour in BALLS:
        px = cx - parallax * shift
        rows = slice(max(0, int((cy - radius) / PAGE_HEIGHT * ROWS)), min(ROWS, int((cy + radius) / PAGE_HEIGHT * ROWS) + 2))
        cols = slice(max(0, int((px - radius) / PAGE_WIDTH * COLUMNS)), min(COLUMNS, int((px + radius) / PAGE_WIDTH * COLUMNS) + 2))
        dx, dy = x[cols][None, :] - px, y[rows][:, None] - cy
        inside = np.clip((radius - np.hypot(dx, dy)) / edge + 0.5, 0, 1)[..., None]
        light = np.clip(1.15 - 0.6 * np.hypot(dx + radius / 3, dy + radius / 3) / radius, 0.35, 1.15)[..., None]
        block = image[rows, cols]
        image[rows, cols] = block * (1 - inside) + np.array(colour, dtype=np.float32) * light * inside
    return np.clip(image, 0, 255).astype(np.uint8)


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "views")
    folder.mkdir(parents=True, exist_ok=True)
    for k in range(VIEWS):
        write_png(folder / f"view-{k + 1:02d}.png", render(k / (VIEWS - 1) - 0.5))


if __name__ == "__main__":
    main()
