"""Views stored turned or mirrored, with the Orientation tag that sets them
upright: EXIF in JPEG APP1 and in PNG eXIf, each of the eight values. The
upright picture is 40 x 24, grey with 8 x 8 corners red (top left), green
(top right), blue (bottom right) and white (bottom left)."""
import io
import struct
import subprocess

import numpy as np
from PIL import Image, ImageOps

import png

WIDTH, HEIGHT, CORNER = 40, 24, 8

# How to store the upright picture for each value: the inverse of the turn
# or mirror the value asks a reader to apply.
STORED = {
    1: None,
    2: Image.Transpose.FLIP_LEFT_RIGHT,
    3: Image.Transpose.ROTATE_180,
    4: Image.Transpose.FLIP_TOP_BOTTOM,
    5: Image.Transpose.TRANSPOSE,
    6: Image.Transpose.ROTATE_90,
    7: Image.Transpose.TRANSVERSE,
    8: Image.Transpose.ROTATE_270,
}


def upright():
    pixels = np.full((HEIGHT, WIDTH, 3), 128, dtype=np.uint8)
    pixels[:CORNER, :CORNER] = (255, 0, 0)
    pixels[:CORNER, -CORNER:] = (0, 255, 0)
    pixels[-CORNER:, -CORNER:] = (0, 0, 255)
    pixels[-CORNER:, :CORNER] = (255, 255, 255)
    return Image.fromarray(pixels, "RGB")


def intel_exif(orientation):
    """A little-endian TIFF header with one IFD holding the Orientation."""
    return b"II*\x00" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 274, 3, 1, orientation, 0) + \
        struct.pack("<I", 0)


def jpeg_bytes(image, orientation=None):
    buffer = io.BytesIO()
    options = {} if orientation is None else {"exif": b"Exif\x00\x00" + intel_exif(orientation)}
    image.save(buffer, "JPEG", quality=95, **options)
    return buffer.getvalue()


def make(out):
    rows = []
    detail = f"{WIDTH}x{HEIGHT}"
    tagged = []
    for orientation in range(1, 9):
        image = upright()
        turn = STORED[orientation]
        image = image if turn is None else image.transpose(turn)
        name = f"orient-jpeg-{orientation}.jpg"
        (out / name).write_bytes(jpeg_bytes(image))
        tagged.append((name, orientation))
        name = f"orient-png-{orientation}.png"
        (out / name).write_bytes(png.png_bytes(np.asarray(image).astype(np.int64), 8, png.RGB))
        tagged.append((name, orientation))
    # exiftool writes big-endian EXIF; these two carry little-endian EXIF.
    for orientation in (6, 7):
        image = upright().transpose(STORED[orientation])
        name = f"orient-jpeg-{orientation}-intel.jpg"
        (out / name).write_bytes(jpeg_bytes(image, orientation))
        rows.append((name, "oriented", detail))
        name = f"orient-png-{orientation}-intel.png"
        exif = (b"eXIf", intel_exif(orientation))
        pixels = np.asarray(image).astype(np.int64)
        (out / name).write_bytes(png.serialize(png.chunks(pixels, 8, png.RGB, before=[exif])))
        rows.append((name, "oriented", detail))

    # One exiftool run for all of them.
    arguments = []
    for name, orientation in tagged:
        arguments += ["-q", "-overwrite_original", f"-Orientation#={orientation}", str(out / name), "-execute"]
    subprocess.run(["exiftool", "-@", "-"], input="\n".join(arguments[:-1]) + "\n", text=True, check=True)
    rows += [(name, "oriented", detail) for name, _ in tagged]

    # An XMP packet, in an APP1 marker of its own, ahead of the EXIF one.
    data = (out / "orient-jpeg-8.jpg").read_bytes()
    assert data[2:4] == b"\xff\xe0"
    after_jfif = 4 + struct.unpack(">H", data[4:6])[0]
    packet = b"http://ns.adobe.com/xap/1.0/\x00<x:xmpmeta xmlns:x='adobe:ns:meta/'></x:xmpmeta>"
    xmp = b"\xff\xe1" + struct.pack(">H", len(packet) + 2) + packet
    (out / "orient-jpeg-8-xmp-first.jpg").write_bytes(data[:after_jfif] + xmp + data[after_jfif:])
    rows.append(("orient-jpeg-8-xmp-first.jpg", "oriented", detail))

    # Pillow's own reading of the tag gives the upright corners back.
    want = np.asarray(upright()).astype(int)
    inside = (slice(1, CORNER - 1), slice(-CORNER + 1, -1))
    for name, _, _ in rows:
        got = np.asarray(ImageOps.exif_transpose(Image.open(out / name)).convert("RGB")).astype(int)
        assert got.shape == want.shape, name
        for rows_at in inside:
            for columns_at in inside:
                assert np.abs(got[rows_at, columns_at] - want[rows_at, columns_at]).max() <= 8, name
    return rows
