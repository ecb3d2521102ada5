#!/usr/bin/env python3
"""Renders the example view sequence: a small scene of three balls in front of
a striped wall, seen from twelve camera positions along a horizontal line, so
that near objects shift more between views than far ones (parallax)."""
import pathlib
import struct
import sys
import zlib

import numpy as np

WIDTH, HEIGHT, VIEWS = 400, 500, 12


def write_png(path, rgb):
    height, width, _ = rgb.shape
    rows = b"".join(b"\0" + rgb[y].tobytes() for y in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def render(shift):
    """shift runs from -1 (leftmost camera) to 1 (rightmost)."""
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float64)
    # The far wall: soft vertical stripes that move a little against the camera.
    wall = 0.5 + 0.5 * np.sin((x + 6 * shift) / 18.0)
    image = np.stack([70 + 60 * wall, 90 + 50 * wall, 140 + 60 * wall], axis=-1)
    # Balls from far to near: (centre x, centre y, radius, parallax in pixels, colour).
    balls = [(150, 170, 70, 12, (240, 200, 60)), (270, 290, 80, 30, (60, 190, 110)),
             (170, 380, 60, 55, (220, 70, 60))]
    for cx, cy, radius, parallax, colour in balls:
        px = cx - parallax * shift
        distance = np.hypot(x - px, y - cy)
        inside = np.clip(radius - distance + 0.5, 0, 1)[..., None]  # anti-aliased edge
        light = np.clip(1.15 - 0.6 * np.hypot(x - px + radius / 3, y - cy + radius / 3) / radius, 0.35, 1.15)
        shaded = np.array(colour, dtype=np.float64) * light[..., None]
        image = image * (1 - inside) + shaded * inside
    return np.clip(image, 0, 255).astype(np.uint8)


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "views")
    folder.mkdir(parents=True, exist_ok=True)
    for k in range(VIEWS):
        write_png(folder / f"view-{k + 1:02d}.png", render(2.0 * k / (VIEWS - 1) - 1.0))


if __name__ == "__main__":
    main()
