"""JPEG views: the codings, samplings and colour spaces photographs come in,
the oddities libjpeg only warns about, damage, and the headers that ask for
too much."""
import io
import struct
import subprocess

import numpy as np
from PIL import Image, ImageCms

from png import picture

SOI, EOI, SOS, APP14 = 0xD8, 0xD9, 0xDA, 0xEE


def segments(data):
    """(offset, marker, end) of every marker segment up to the first SOS,
    which comes last."""
    found = []
    at = 2
    while at + 4 <= len(data):
        assert data[at] == 0xFF, "marker expected"
        marker = data[at + 1]
        end = at + 2 + struct.unpack(">H", data[at + 2 : at + 4])[0]
        found.append((at, marker, end))
        if marker == SOS:
            break
        at = end
    return found


def scan_start(data):
    """The offset of the first entropy-coded byte."""
    return segments(data)[-1][2]


def without(data, marker):
    """The file without its marker segments of that kind."""
    for start, kind, end in reversed(segments(data)):
        if kind == marker:
            data = data[:start] + data[end:]
    return data


def pillow(image, **options):
    buffer = io.BytesIO()
    image.save(buffer, "JPEG", quality=90, **options)
    return buffer.getvalue()


def magick(image, *arguments):
    source = io.BytesIO()
    image.save(source, "PNG")
    result = subprocess.run(["convert", "png:-", *arguments, "jpeg:-"], input=source.getvalue(),
                            capture_output=True, check=True)
    return result.stdout


def segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def flat_progressive(width, height, scans, entropy_limit=None):
    """A mid-grey progressive JPEG (every coefficient zero) of three
    components at full resolution. scans lists (component or None for all,
    Ss, Se, Ah, Al); each is coded with one-symbol tables: a zero DC
    difference, an end of band per block, or a zero correction bit."""
    components = 3
    blocks = -(-width // 8) * -(-height // 8)
    out = bytearray(b"\xff\xd8")
    out += segment(0xDB, b"\x00" + bytes([1] * 64))
    sof = struct.pack(">BHHB", 8, height, width, components)
    sof += b"".join(bytes([i + 1, 0x11, 0]) for i in range(components))
    out += segment(0xC2, sof)
    one_symbol = bytes([1] + [0] * 15) + b"\x00"
    out += segment(0xC4, b"\x00" + one_symbol + b"\x10" + one_symbol)
    for component, ss, se, ah, al in scans:
        ids = range(components) if component is None else [component]
        header = bytes([len(ids)]) + b"".join(bytes([i + 1, 0x00]) for i in ids)
        out += segment(SOS, header + bytes([ss, se, ah << 4 | al]))
        # One 0 bit per block, padded with 1 bits.
        bits = blocks * len(ids)
        if entropy_limit is not None:
            out += bytes(entropy_limit)
            continue
        out += bytes(bits // 8)
        if bits % 8:
            out.append(0xFF >> (bits % 8))
    if entropy_limit is None:
        out += b"\xff\xd9"
    return bytes(out)


def flat_single_scan(width, height, sof, precision):
    """A mid-grey JPEG of three components in one interleaved scan: for the
    DCT processes every block is a zero DC difference and an end of block;
    for the lossless process (SOF3, predictor 1) every sample is a zero
    difference."""
    components = 3
    out = bytearray(b"\xff\xd8")
    lossless = sof == 0xC3
    if not lossless:
        out += segment(0xDB, b"\x00" + bytes([1] * 64))
    frame = struct.pack(">BHHB", precision, height, width, components)
    frame += b"".join(bytes([i + 1, 0x11, 0]) for i in range(components))
    out += segment(sof, frame)
    one_symbol = bytes([1] + [0] * 15) + b"\x00"
    out += segment(0xC4, b"\x00" + one_symbol + b"\x10" + one_symbol)
    header = bytes([components]) + b"".join(bytes([i + 1, 0x00]) for i in range(components))
    out += segment(SOS, header + (b"\x01\x00\x00" if lossless else b"\x00\x3f\x00"))
    bits = width * height * components if lossless else -(-width // 8) * -(-height // 8) * components * 2
    out += bytes(bits // 8)
    if bits % 8:
        out.append(0xFF >> (bits % 8))
    return bytes(out + b"\xff\xd9")


def all_scans(max_al=13):
    """DC, then every coefficient of every component on its own, each refined
    bit by bit: 14 + 3 x 63 x 14 = 2660 scans."""
    scans = [(None, 0, 0, 0, max_al)] + [(None, 0, 0, a + 1, a) for a in range(max_al - 1, -1, -1)]
    for component in range(3):
        for k in range(1, 64):
            scans.append((component, k, k, 0, max_al))
            scans += [(component, k, k, a + 1, a) for a in range(max_al - 1, -1, -1)]
    return scans


def make(out):
    rows = []

    def save(name, data, kind, detail):
        (out / name).write_bytes(data)
        rows.append((name, kind, detail))

    w, h = 61, 43
    size = f"{w}x{h}"
    rgb = Image.fromarray(picture(w, h).astype(np.uint8), "RGB")
    grey = rgb.convert("L")

    save("jpeg-baseline-420.jpg", pillow(rgb, subsampling=2), "read", size)
    save("jpeg-baseline-422.jpg", pillow(rgb, subsampling=1), "read", size)
    save("jpeg-baseline-444.jpg", pillow(rgb, subsampling=0), "read", size)
    save("jpeg-sampling-440.jpg", magick(rgb, "-sampling-factor", "1x2"), "read", size)
    save("jpeg-sampling-411.jpg", magick(rgb, "-sampling-factor", "4x1"), "read", size)
    save("jpeg-grey.jpg", pillow(grey), "read", size)
    save("jpeg-progressive.jpg", pillow(rgb, progressive=True), "read", size)
    save("jpeg-progressive-grey.jpg", magick(grey, "-interlace", "JPEG"), "read", size)
    save("jpeg-optimized.jpg", pillow(rgb, optimize=True), "read", size)
    save("jpeg-restart-blocks.jpg", pillow(rgb, restart_marker_blocks=1), "read", size)
    save("jpeg-restart-rows.jpg", magick(rgb, "-define", "jpeg:restart-interval=3"), "read", size)
    save("jpeg-arithmetic.jpg", magick(rgb, "-define", "jpeg:arithmetic-coding=true"), "read", size)
    save("jpeg-arithmetic-progressive.jpg",
         magick(rgb, "-interlace", "JPEG", "-define", "jpeg:arithmetic-coding=true"), "read", size)
    save("jpeg-adobe-rgb.jpg", pillow(rgb, keep_rgb=True), "read", size)
    adobe_cmyk = pillow(rgb.convert("CMYK"))
    save("jpeg-cmyk-adobe.jpg", adobe_cmyk, "read", size)
    save("jpeg-cmyk-magick.jpg", magick(rgb, "-colorspace", "CMYK"), "read", size)
    # Without the Adobe marker: CMYK told by the four components, RGB by
    # the components' names.
    save("jpeg-cmyk-no-adobe.jpg", without(adobe_cmyk, APP14), "read", size)
    save("jpeg-rgb-no-adobe.jpg", without(pillow(rgb, keep_rgb=True), APP14), "read", size)
    # The same data as YCCK: Adobe's transform 2.
    at = adobe_cmyk.index(b"Adobe\x00")
    assert adobe_cmyk[at + 11] == 0
    save("jpeg-ycck.jpg", adobe_cmyk[: at + 11] + b"\x02" + adobe_cmyk[at + 12 :], "read", size)

    large = Image.fromarray(picture(403, 301).astype(np.uint8), "RGB")
    save("jpeg-baseline-large.jpg", pillow(large, subsampling=2), "read", "403x301")
    save("jpeg-progressive-large.jpg", pillow(large, progressive=True), "read", "403x301")

    # An ICC profile in one APP2 marker, and one too large for a marker.
    srgb = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    save("jpeg-icc.jpg", pillow(rgb, icc_profile=srgb), "read", size)
    padded = struct.pack(">I", len(srgb) + 150000) + srgb[4:] + bytes(150000)
    save("jpeg-icc-split.jpg", pillow(rgb, icc_profile=padded), "read", size)
    # Comments, and bytes between markers that libjpeg skips with a warning.
    plain = pillow(rgb, subsampling=2, comment=b"made for the decoder")
    save("jpeg-comment.jpg", plain, "read", size)
    marks = segments(plain)
    sof = next(start for start, marker, _ in marks if marker in (0xC0, 0xC1, 0xC2))
    sos = marks[-1][0]
    junk = b"\x00\x11junk\x7f"
    save("jpeg-extraneous.jpg", plain[:sof] + junk + plain[sof:sos] + junk + plain[sos:], "read", size)
    save("jpeg-trailing-bytes.jpg", plain + b"\x00trailing\xff\xd9" * 3, "read", size)
    # Complete data without the end marker.
    assert plain.endswith(b"\xff\xd9")
    save("jpeg-no-eoi.jpg", plain[:-2], "read", size)
    # Zeros for the scan's spectral selection and approximation, which
    # libjpeg ignores in a sequential file.
    sos_end = marks[-1][2]
    save("jpeg-sos-zeros.jpg", plain[: sos_end - 3] + b"\x00\x00\x00" + plain[sos_end:], "read", size)

    # A view under a name of spaces and letters beyond ASCII.
    save("jpeg-name with spaces \u00e9\u00df.jpg", pillow(rgb), "read", size)

    # Processes libjpeg does not decode.
    save("jpeg-12bit.jpg", flat_single_scan(64, 48, 0xC1, 12), "layout", "12-bit samples")
    save("jpeg-lossless.jpg", flat_single_scan(64, 48, 0xC3, 8), "layout", "lossless")

    # Damage, to a picture whose scan outweighs its header.
    plain = pillow(large, subsampling=2)
    marks = segments(plain)
    start = scan_start(plain)
    assert start < len(plain) // 4
    save("jpeg-cut-sos.jpg", plain[:start], "damaged", "cut after the scan header")
    save("jpeg-cut-half.jpg", plain[: len(plain) // 2], "damaged", "cut at half")
    dqt = next(start for start, marker, _ in marks if marker == 0xDB)
    save("jpeg-cut-header.jpg", plain[: dqt + 10], "damaged", "cut in the header")
    save("jpeg-no-image.jpg", b"\xff\xd8\xff\xd9", "damaged", "no frame")
    # Cut early, late and just before the end of the entropy data.
    bases = {
        "baseline": plain,
        "progressive": pillow(large, progressive=True),
        "arithmetic": magick(large, "-define", "jpeg:arithmetic-coding=true"),
        "restart": pillow(large, restart_marker_rows=1),
    }
    for base, data in bases.items():
        first, last = scan_start(data), len(data) - 2
        assert data[last:] == b"\xff\xd9" and last - first > 400
        for label, at in (("10", first + (last - first) // 10), ("90", first + (last - first) * 9 // 10),
                          ("end", last - 16)):
            save(f"jpeg-cut-{label}-{base}.jpg", data[:at], "damaged", f"cut in the scans ({label})")
    progressive = pillow(large, progressive=True)
    save("jpeg-progressive-cut.jpg", progressive[: len(progressive) * 2 // 3], "damaged", "cut in a later scan")
    # Sixteen 1 bits (a stuffed 0xff 0x00 twice) are no Huffman code.
    rng = np.random.default_rng(11)
    entropy = len(plain) - 2 - start
    garbage = bytes(rng.integers(0, 0xFF, entropy // 3, dtype=np.uint8))
    garbage = b"\xff\x00\xff\x00" + garbage[4:]
    at = start + entropy // 3
    save("jpeg-garbage-entropy.jpg", plain[:at] + garbage + plain[at + len(garbage) :], "damaged",
         "entropy data")
    restarts = pillow(large, subsampling=2, restart_marker_blocks=4)
    start = scan_start(restarts)
    at = start + (len(restarts) - start) // 2
    save("jpeg-garbage-restart.jpg", restarts[:at] + garbage[4:200] + restarts[at + 196 :], "damaged",
         "entropy data between restart markers")
    save("jpeg-scans.jpg", flat_progressive(64, 64, all_scans()), "damaged", "scans")

    # About a kilobyte declaring 65500 x 65500; progressive, so its
    # coefficients are held whole whatever size is asked for.
    huge = flat_progressive(65500, 65500, [(None, 0, 0, 0, 0)], entropy_limit=800)
    save("jpeg-budget-huge.jpg", huge, "budget", "65500x65500 whole")
    return rows
