"""Files of other formats under every name a view may have: documents and
scripts that other readers would hand to an interpreter or a helper program,
and pictures of formats the decoder does not read."""
import io

from PIL import Image, features

SUFFIXES = (".jpg", ".jpeg", ".png", ".tif", ".tiff")

SVG = b"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="30">
  <rect width="40" height="30" fill="#208040"/>
  <image x="0" y="0" width="40" height="30" xlink:href="../foreign-outside.png"/>
  <image x="0" y="0" width="40" height="30" xlink:href="file:///usr/share/pixmaps/debian-logo.png"/>
</svg>
"""

MVG = b"""push graphic-context
viewbox 0 0 40 30
fill '#208040'
rectangle 0,0 40,30
image over 0,0 40,30 '../foreign-outside.png'
pop graphic-context
"""

MSL = b"""<?xml version="1.0" encoding="UTF-8"?>
<image>
  <read filename="../foreign-outside.png"/>
  <write filename="../foreign-written.png"/>
</image>
"""

POSTSCRIPT = b"""%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 0 0 40 30
0.1 0.5 0.2 setrgbcolor
0 0 40 30 rectfill
showpage
%%EOF
"""

HTML = b"""<!DOCTYPE html>
<html><head><title>view</title></head>
<body style="background:#208040"><img src="../foreign-outside.png" width="40" height="30"></body></html>
"""


def pdf():
    content = b"0.1 0.5 0.2 rg 0 0 40 30 re f"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 30] /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def pillow(format_name, mode="RGB", **options):
    image = Image.new(mode, (40, 30), (32, 128, 64) if mode == "RGB" else 1)
    buffer = io.BytesIO()
    image.save(buffer, format_name, **options)
    return buffer.getvalue()


def make(out):
    kinds = {
        "svg": (SVG, ".svg"),
        "mvg": (MVG, ".mvg"),
        "msl": (MSL, ".msl"),
        "ps": (POSTSCRIPT, ".eps"),
        "pdf": (pdf(), ".pdf"),
        "html": (HTML, ".html"),
        "text": (b"a view, says its name\n", ".txt"),
        "bmp": (pillow("BMP"), ".bmp"),
        "gif": (pillow("GIF"), ".gif"),
        "ppm": (pillow("PPM"), ".ppm"),
        "tga": (pillow("TGA"), ".tga"),
        "ico": (pillow("ICO"), ".ico"),
    }
    if features.check("webp"):
        kinds["webp"] = (pillow("WEBP", lossless=True), ".webp")
    if features.check("jpg_2000"):
        kinds["jp2"] = (pillow("JPEG2000"), ".jp2")
    # Close to a signature, yet none.
    kinds["png-lookalike"] = (b"\x89PNX\r\n\x1a\n" + pillow("PNG")[8:], ".png")
    kinds["jpeg-lookalike"] = (b"\xff\xd8\x00" + bytes(40), ".jpg")

    rows = []
    for kind, (data, own) in kinds.items():
        for suffix in SUFFIXES + (() if own in SUFFIXES else (own,)):
            name = f"foreign-{kind}{suffix}"
            (out / name).write_bytes(data)
            rows.append((name, "foreign", kind))
    # Too short to tell anything but damage.
    (out / "foreign-empty.jpg").write_bytes(b"")
    rows.append(("foreign-empty.jpg", "damaged", "empty"))
    (out / "foreign-soi.jpg").write_bytes(b"\xff\xd8\xff")
    rows.append(("foreign-soi.jpg", "damaged", "three bytes of a JPEG signature"))
    return rows
