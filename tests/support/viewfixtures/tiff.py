"""TIFF and BigTIFF views: every layout the decoder reads, damaged files,
layouts it refuses and the eight orientations.

Most files are written byte by byte here, so that their samples, tags and
strips are exactly known; libtiff's tiffcp then recompresses, tiles, splits
into planes or turns them into BigTIFF, and Pillow and ImageMagick add files
of their own writing.
"""
import struct
import subprocess
import zlib

import numpy as np
from PIL import Image

# Tag numbers.
WIDTH, HEIGHT, BITS, COMPRESSION, PHOTOMETRIC = 256, 257, 258, 259, 262
STRIP_OFFSETS, ORIENTATION, SAMPLES, ROWS_PER_STRIP, STRIP_BYTES = 273, 274, 277, 278, 279
PLANAR, COLORMAP, SUBSAMPLING, EXTRA_SAMPLES = 284, 320, 530, 338
TILE_WIDTH, TILE_LENGTH, TILE_OFFSETS, TILE_BYTES = 322, 323, 324, 325
SAMPLE_FORMAT, SMIN, SMAX = 339, 340, 341

# Photometric interpretations.
MINISWHITE, MINISBLACK, RGB, PALETTE, SEPARATED, YCBCR, CIELAB, ICCLAB = 0, 1, 2, 3, 5, 6, 8, 9
LOGLUV = 32845
SGILOG = 34676

# Sample formats.
UINT, INT, FLOAT, COMPLEXINT = 1, 2, 3, 5

# Extra samples.
UNSPECIFIED, ASSOCIATED, UNASSOCIATED = 0, 1, 2

# Field types: TIFF type number and struct format.
FIELD_TYPES = {"B": (1, "B"), "H": (3, "H"), "I": (4, "I"), "d": (12, "d"), "Q": (16, "Q")}

SIZE = (37, 29)  # odd on both sides: strips, tiles and subsampling blocks end part-way


def directory(tags, at, order, big):
    """A directory written at offset at, with the values that do not fit in
    their entries after it."""
    offset_type = "Q" if big else "I"
    inline = 8 if big else 4
    entries = sorted(tags.items())
    size = (8 if big else 2) + len(entries) * (20 if big else 12) + (8 if big else 4)
    body = struct.pack(order + ("Q" if big else "H"), len(entries))
    spill = b""
    for tag, (kind, values) in entries:
        number, fmt = FIELD_TYPES[kind]
        payload = struct.pack(order + fmt * len(values), *values)
        if len(payload) <= inline:
            field = payload.ljust(inline, b"\0")
        else:
            field = struct.pack(order + offset_type, at + size + len(spill))
            spill += payload + b"\0" * (len(payload) & 1)
        body += struct.pack(order + "HH" + ("Q" if big else "I"), tag, number, len(values)) + field
    return body + struct.pack(order + offset_type, 0) + spill


def tiff(strips, tags, order="<", big=False, directory_first=False, tiled=False):
    """The bytes of a one-directory TIFF: the strips (or tiles) in order after
    the header, or after the directory when it comes first; their offsets and
    byte counts are added unless tags give them."""
    offset_type = "Q" if big else "I"
    offsets_tag, counts_tag = (TILE_OFFSETS, TILE_BYTES) if tiled else (STRIP_OFFSETS, STRIP_BYTES)
    header_size = 16 if big else 8
    tags = dict(tags)
    tags.setdefault(counts_tag, (offset_type, [len(s) for s in strips]))
    data_at = header_size
    if directory_first:
        placeholder = {offsets_tag: (offset_type, [0] * len(strips))}
        data_at += len(directory({**placeholder, **tags}, header_size, order, big))
        data_at += data_at & 1
    offsets, position = [], data_at
    for strip in strips:
        offsets.append(position)
        position += len(strip)
    tags.setdefault(offsets_tag, (offset_type, offsets))
    directory_at = header_size if directory_first else position + (position & 1)
    listing = directory(tags, directory_at, order, big)
    mark = b"II" if order == "<" else b"MM"
    if big:
        header = mark + struct.pack(order + "HHHQ", 43, 8, 0, directory_at)
    else:
        header = mark + struct.pack(order + "HI", 42, directory_at)
    data = b"".join(strips)
    if directory_first:
        return header + listing + b"\0" * (data_at - header_size - len(listing)) + data
    return header + data + b"\0" * (position & 1) + listing


def strile_spans(data):
    """(offset, byte count) of every strip or tile of a little-endian classic
    TIFF's first directory, as tiffcp writes them."""
    at = struct.unpack_from("<I", data, 4)[0]
    fields = {}
    for i in range(struct.unpack_from("<H", data, at)[0]):
        entry = at + 2 + 12 * i
        tag, kind, count = struct.unpack_from("<HHI", data, entry)
        if tag not in (STRIP_OFFSETS, STRIP_BYTES, TILE_OFFSETS, TILE_BYTES):
            continue
        fmt = "<" + ("H" if kind == 3 else "I") * count
        where = entry + 8 if struct.calcsize(fmt) <= 4 else struct.unpack_from("<I", data, entry + 8)[0]
        fields[tag] = struct.unpack_from(fmt, data, where)
    offsets = fields.get(STRIP_OFFSETS) or fields[TILE_OFFSETS]
    counts = fields.get(STRIP_BYTES) or fields[TILE_BYTES]
    return list(zip(offsets, counts))


def tiles(pixels, bits, side):
    """Square tiles of a contiguous picture, the last ones filled with zeros."""
    height, width, count = pixels.shape
    blocks = []
    for top in range(0, height, side):
        for left in range(0, width, side):
            block = np.zeros((side, side, count), dtype=np.int64)
            part = pixels[top:top + side, left:left + side]
            block[:part.shape[0], :part.shape[1]] = part
            blocks.append(packed(block.reshape(side, side * count), bits))
    return blocks


def packed(rows, bits, order="<", float_samples=False):
    """Rows of samples (2-D: row, sample) as TIFF stores them: 8, 16, 32 and
    64-bit samples whole in the byte order, other sizes packed from the most
    significant bit, each row starting on a byte."""
    rows = np.asarray(rows)
    if float_samples:
        return rows.astype(f"{order}f{bits // 8}").tobytes()
    if bits in (8, 16, 32, 64):
        return rows.astype(f"{order}u{bits // 8}").tobytes()
    count = rows.shape[1]
    shifts = np.arange(bits - 1, -1, -1)
    bitplanes = (rows[:, :, None].astype(np.uint64) >> shifts.astype(np.uint64)) & 1
    bitrows = bitplanes.reshape(rows.shape[0], count * bits).astype(np.uint8)
    return np.packbits(bitrows, axis=1).tobytes()


def samples(pixels, bits, order="<", float_samples=False, planar=False, rows_per_strip=None):
    """Strips of a picture of shape (height, width, samples)."""
    height = pixels.shape[0]
    step = rows_per_strip or height
    planes = [pixels[:, :, c] for c in range(pixels.shape[2])] if planar else [pixels.reshape(height, -1)]
    return [packed(plane[y:y + step], bits, order, float_samples) for plane in planes
            for y in range(0, height, step)]


def layout_tags(pixels, bits, photometric, planar=False, rows_per_strip=None, sample_format=None, extra=None):
    height, width, count = pixels.shape
    tags = {WIDTH: ("I", [width]), HEIGHT: ("I", [height]), BITS: ("H", [bits] * count),
            COMPRESSION: ("H", [1]), PHOTOMETRIC: ("H", [photometric]), SAMPLES: ("H", [count]),
            ROWS_PER_STRIP: ("I", [rows_per_strip or height]), PLANAR: ("H", [2 if planar else 1])}
    if sample_format:
        tags[SAMPLE_FORMAT] = ("H", [sample_format] * count)
    if extra:
        tags[EXTRA_SAMPLES] = ("H", extra)
    return tags


def raw(pixels, bits, photometric, order="<", planar=False, rows_per_strip=None, sample_format=None,
        extra=None, more=None, big=False):
    """A TIFF of the picture's samples, uncompressed."""
    tags = layout_tags(pixels, bits, photometric, planar, rows_per_strip, sample_format, extra)
    tags.update(more or {})
    strips = samples(pixels, bits, order, sample_format == FLOAT, planar, rows_per_strip)
    return tiff(strips, tags, order, big)


def picture(bits, count, size=SIZE, seed=1, noise=0.15):
    """Samples that take every part of their range: gradients across and down
    with noise, and the extremes in the first pixels."""
    width, height = size
    top = (1 << bits) - 1
    rng = np.random.default_rng(seed + bits * 16 + count)
    x = np.linspace(0, 1, width)[None, :, None]
    y = np.linspace(0, 1, height)[:, None, None]
    c = np.arange(count)[None, None, :]
    ramp = (x * (c % 2 == 0) + y * (c % 2 == 1) + 0.3 * c) % 1.0
    jitter = rng.uniform(-noise, noise, size=(height, width, count))
    values = np.clip(np.rint((ramp + jitter) * top), 0, top).astype(np.int64)
    values[0, 0], values[0, -1] = 0, top
    return values


def floats(count, size=SIZE, seed=2):
    """Floating-point samples mostly in 0 .. 1, with a few beyond it and the
    special values."""
    width, height = size
    rng = np.random.default_rng(seed + count)
    values = rng.uniform(-0.1, 1.1, size=(height, width, count))
    special = [0.0, 1.0, 0.5, -0.0, np.nan, np.inf, -np.inf, 1e30, -1e30, 0.5 / 65535, 1.5 / 65535]
    values[0, :len(special), 0] = special
    return values


def colourful(size=SIZE, noise=0.15):
    return picture(8, 3, size, noise=noise).astype(np.uint8)


def write(out, name, data):
    (out / name).write_bytes(data)
    return name


def tiffcp(out, source, name, *options):
    subprocess.run(["tiffcp", *options, str(out / source), str(out / name)], check=True)
    return name


def read_rows(out, name, picture_size, corrected=False):
    return (name, "read", "%dx%d" % picture_size + (" corrected" if corrected else ""))


def deflate_zeros(length, chunk_bytes):
    """A zlib stream of length zero bytes made from one compressed chunk
    repeated: each chunk is closed with a full flush, so every one compresses
    alike."""
    compressor = zlib.compressobj(9)
    chunk = b"\0" * chunk_bytes
    first = compressor.compress(chunk) + compressor.flush(zlib.Z_FULL_FLUSH)
    again = compressor.compress(chunk) + compressor.flush(zlib.Z_FULL_FLUSH)
    repeats, rest = divmod(length, chunk_bytes)
    tail = compressor.compress(b"\0" * rest) + compressor.flush(zlib.Z_SYNC_FLUSH)
    # A final empty stored block, then the zeros' Adler-32 (a stays 1).
    checksum = ((length % 65521) << 16) | 1
    body = first + again * (repeats - 1) + tail
    return body + b"\x01\x00\x00\xff\xff" + struct.pack(">I", checksum)


def make_read(out):
    rows = []
    size = SIZE

    def add(name, data=None, picture_size=size, corrected=False):
        if data is not None:
            write(out, name, data)
        rows.append(read_rows(out, name, picture_size, corrected))
        return name

    rgb8 = colourful()
    base = add("tiff-rgb8.tif", raw(rgb8, 8, RGB, rows_per_strip=4))
    add("tiff-rgb8-be.tif", raw(rgb8, 8, RGB, order=">", rows_per_strip=5))
    add("tiff-rgb8-onestrip.tif", raw(rgb8, 8, RGB))
    for name, options in [
        ("tiff-rgb8-lzw.tif", ["-c", "lzw"]),
        ("tiff-rgb8-lzw-predictor.tif", ["-c", "lzw:2", "-r", "3"]),
        ("tiff-rgb8-deflate.tif", ["-c", "zip"]),
        ("tiff-rgb8-packbits.tif", ["-c", "packbits", "-r", "1"]),
        ("tiff-rgb8-jpeg-ycbcr.tif", ["-c", "jpeg:90", "-r", "16"]),
        ("tiff-rgb8-jpeg-rgb.tif", ["-c", "jpeg:r:90", "-r", "8"]),
        ("tiff-rgb8-jpeg-tiles16.tif", ["-c", "jpeg:90", "-t", "-w", "16", "-l", "16"]),
        ("tiff-rgb8-tiles16.tif", ["-t", "-w", "16", "-l", "16"]),
        ("tiff-rgb8-planar.tif", ["-p", "separate", "-r", "7"]),
        ("tiff-rgb8-planar-tiles16-lzw.tif", ["-p", "separate", "-c", "lzw", "-t", "-w", "16", "-l", "16"]),
        ("tiff-bigtiff-rgb8-lzw.tif", ["-8", "-c", "lzw"]),
        ("tiff-bigtiff-be-rgb8-tiles16.tif", ["-8", "-B", "-t", "-w", "16", "-l", "16"]),
        ("tiff-bigtiff-rgb8-planar-deflate.tif", ["-8", "-p", "separate", "-c", "zip"]),
    ]:
        add(tiffcp(out, base, name, *options))

    # Large strips and tiles, decoded row by row or a row of tiles at a time.
    wide = colourful((300, 40))
    write(out, "tiff-rgb8-wide.tif", raw(wide, 8, RGB))
    add(tiffcp(out, "tiff-rgb8-wide.tif", "tiff-rgb8-tiles256-deflate.tif", "-c", "zip", "-t", "-w", "256", "-l",
               "256"), picture_size=(300, 40))
    (out / "tiff-rgb8-wide.tif").unlink()
    big = colourful((640, 480), noise=0)
    write(out, "tiff-rgb8-big.tif", raw(big, 8, RGB))
    add(tiffcp(out, "tiff-rgb8-big.tif", "tiff-rgb8-onestrip-lzw-big.tif", "-c", "lzw:2", "-r", "480"),
        picture_size=(640, 480))
    add(tiffcp(out, "tiff-rgb8-big.tif", "tiff-rgb8-planar-onestrip-deflate-big.tif", "-p", "separate", "-c",
               "zip:2", "-r", "480"), picture_size=(640, 480))
    add(tiffcp(out, "tiff-rgb8-big.tif", "tiff-rgb8-jpeg-onestrip-big.tif", "-c", "jpeg:90", "-r", "480"),
        picture_size=(640, 480))
    (out / "tiff-rgb8-big.tif").unlink()

    # Sample sizes.
    rgb16 = picture(16, 3)
    add("tiff-rgb16.tif", raw(rgb16, 16, RGB, rows_per_strip=10))
    write(out, "tiff-rgb16-be.tif", raw(rgb16, 16, RGB, order=">"))
    add(tiffcp(out, "tiff-rgb16-be.tif", "tiff-rgb16-be-deflate-predictor.tif", "-B", "-c", "zip:2"))
    (out / "tiff-rgb16-be.tif").unlink()
    add("tiff-rgb16-signed.tif", raw(picture(16, 3, seed=5), 16, RGB, sample_format=INT))
    add("tiff-rgb12.tif", raw(picture(12, 3), 12, RGB, rows_per_strip=6))
    add("tiff-rgb4-planar.tif", raw(picture(4, 3), 4, RGB, planar=True, rows_per_strip=9))
    add("tiff-rgb2-be.tif", raw(picture(2, 3), 2, RGB, order=">"))
    for bits in (1, 2, 4, 5, 12):
        add(f"tiff-grey{bits}.tif", raw(picture(bits, 1), bits, MINISBLACK, rows_per_strip=8))
    add("tiff-grey1-miniswhite.tif", raw(picture(1, 1, seed=3), 1, MINISWHITE))
    add("tiff-grey4-miniswhite.tif", raw(picture(4, 1, seed=3), 4, MINISWHITE))
    add("tiff-grey8-miniswhite.tif", raw(picture(8, 1, seed=3), 8, MINISWHITE))
    add("tiff-grey16-be.tif", raw(picture(16, 1), 16, MINISBLACK, order=">", rows_per_strip=3))
    add("tiff-grey32.tif", raw(picture(32, 1), 32, MINISBLACK))
    add(tiffcp(out, "tiff-grey1.tif", "tiff-grey1-ccitt-g4.tif", "-c", "g4"))
    add(tiffcp(out, "tiff-grey1-miniswhite.tif", "tiff-grey1-lsb-first.tif", "-f", "lsb2msb"))
    Image.fromarray(picture(8, 1)[:, :, 0].astype(np.uint8), "L").save(out / "tiff-grey8-pillow.tif")
    add("tiff-grey8-pillow.tif")

    # Alpha and other extra samples.
    grey_alpha = picture(8, 2).astype(np.uint8)
    Image.fromarray(grey_alpha, "LA").save(out / "tiff-greyalpha8-pillow.tif", compression="tiff_lzw")
    add("tiff-greyalpha8-pillow.tif")
    add("tiff-greyalpha16-associated-planar.tif",
        raw(picture(16, 2), 16, MINISBLACK, planar=True, extra=[ASSOCIATED]))
    add("tiff-greyalpha8-miniswhite.tif", raw(picture(8, 2, seed=4), 8, MINISWHITE, extra=[UNASSOCIATED]))
    rgba8 = picture(8, 4).astype(np.uint8)
    Image.fromarray(rgba8, "RGBA").save(out / "tiff-rgba8-unassociated-pillow.tif", compression="tiff_deflate")
    add("tiff-rgba8-unassociated-pillow.tif")
    add("tiff-rgba8-associated.tif", raw(rgba8, 8, RGB, extra=[ASSOCIATED], rows_per_strip=6))
    rgba16 = picture(16, 4)
    write(out, "tiff-rgba16-associated.tif", raw(rgba16, 16, RGB, extra=[ASSOCIATED], planar=True))
    add(tiffcp(out, "tiff-rgba16-associated.tif", "tiff-rgba16-associated-planar-lzw.tif", "-c", "lzw"))
    (out / "tiff-rgba16-associated.tif").unlink()
    write(out, "tiff-rgba16-associated.tif", raw(rgba16, 16, RGB, extra=[ASSOCIATED]))
    add(tiffcp(out, "tiff-rgba16-associated.tif", "tiff-rgba16-associated-tiles16.tif", "-t", "-w", "16", "-l",
               "16"))
    (out / "tiff-rgba16-associated.tif").unlink()
    add("tiff-rgba4-associated.tif", raw(picture(4, 4), 4, RGB, extra=[ASSOCIATED]))
    add("tiff-rgb8-extra-unspecified.tif", raw(picture(8, 4, seed=6), 8, RGB, extra=[UNSPECIFIED]))
    add("tiff-rgb8-two-extras.tif", raw(picture(8, 5, seed=6), 8, RGB, extra=[ASSOCIATED, UNSPECIFIED]))
    add("tiff-rgb8-two-extras-planar.tif",
        raw(picture(8, 5, seed=7), 8, RGB, planar=True, extra=[UNSPECIFIED, UNSPECIFIED]))
    # Extra samples the image library dropped from rows of samples smaller
    # than bytes, losing bits at the start of every row or tile row; each
    # "-reference" file holds the same picture without the samples skipped.
    rgba4 = picture(4, 5, seed=8)
    add("tiff-rgba4-two-extras.tif", raw(rgba4, 4, RGB, extra=[ASSOCIATED, UNSPECIFIED]), corrected=True)
    add("tiff-rgba4-two-extras-reference.tif", raw(rgba4[:, :, :4], 4, RGB, extra=[ASSOCIATED]))
    rgb12 = picture(12, 5, seed=8)
    write(out, "tiff-rgb12-two-extras.tif", raw(rgb12, 12, RGB, extra=[UNASSOCIATED, UNSPECIFIED]))
    write(out, "tiff-rgb12-no-extras.tif", raw(rgb12[:, :, :3], 12, RGB))
    tiles16 = ["-t", "-w", "16", "-l", "16"]
    add(tiffcp(out, "tiff-rgb12-two-extras.tif", "tiff-rgb12-two-extras-tiles16.tif", *tiles16), corrected=True)
    add(tiffcp(out, "tiff-rgb12-no-extras.tif", "tiff-rgb12-two-extras-tiles16-reference.tif", *tiles16))
    for made in ("tiff-rgb12-two-extras.tif", "tiff-rgb12-no-extras.tif"):
        (out / made).unlink()
    grey2 = picture(2, 2, seed=8)
    add("tiff-grey2-untagged-extra.tif", raw(grey2, 2, MINISBLACK), corrected=True)
    add("tiff-grey2-untagged-extra-reference.tif", raw(grey2[:, :, :1], 2, MINISBLACK))

    # Palettes: colormaps of 16-bit entries, and of 8-bit ones as old
    # writers made them.
    for bits, name, colormap_top in [(8, "tiff-palette8.tif", 65535), (4, "tiff-palette4.tif", 65535),
                                            (1, "tiff-palette1.tif", 65535),
                                            (8, "tiff-palette8-8bit-colormap.tif", 255)]:
        rng = np.random.default_rng(bits + colormap_top)
        colormap = rng.integers(0, colormap_top + 1, size=3 << bits)
        colormap[0] = colormap_top
        add(name, raw(picture(bits, 1, seed=8), bits, PALETTE, more={COLORMAP: ("H", list(colormap))}))
    add(tiffcp(out, "tiff-palette4.tif", "tiff-palette4-lzw-tiles16.tif", "-c", "lzw", "-t", "-w", "16", "-l",
               "16"))
    Image.fromarray(rgb8).convert("P", palette=Image.Palette.ADAPTIVE, colors=50).save(out / "tiff-palette8-pillow.tif")
    add("tiff-palette8-pillow.tif")

    # CMYK.
    cmyk8 = picture(8, 4, seed=9).astype(np.uint8)
    Image.fromarray(cmyk8, "CMYK").save(out / "tiff-cmyk8-pillow.tif")
    add("tiff-cmyk8-pillow.tif")
    add(tiffcp(out, "tiff-cmyk8-pillow.tif", "tiff-cmyk8-jpeg.tif", "-c", "jpeg:95"))
    add(tiffcp(out, "tiff-cmyk8-pillow.tif", "tiff-cmyk8-planar-packbits.tif", "-p", "separate", "-c", "packbits"))
    add("tiff-cmyk16-be.tif", raw(picture(16, 4, seed=9), 16, SEPARATED, order=">", rows_per_strip=8))
    add("tiff-cmyka8-associated.tif", raw(picture(8, 5, seed=9), 8, SEPARATED, extra=[ASSOCIATED]))
    # The image library took 32-bit black as its low 16 bits; the reference
    # holds every sample divided by 65537.
    cmyk32 = picture(32, 4, seed=9)
    add("tiff-cmyk32.tif", raw(cmyk32, 32, SEPARATED), corrected=True)
    add("tiff-cmyk32-reference.tif", raw(cmyk32 // 65537, 16, SEPARATED))
    add("tiff-cmyk32-planar.tif", raw(picture(32, 4, seed=10), 32, SEPARATED, planar=True))

    # Floating point.
    add("tiff-float32-rgb.tif", raw(floats(3), 32, RGB, sample_format=FLOAT, rows_per_strip=7))
    add("tiff-float64-grey-be.tif", raw(floats(1), 64, MINISBLACK, order=">", sample_format=FLOAT))
    add("tiff-float32-grey-miniswhite.tif", raw(floats(1, seed=3), 32, MINISWHITE, sample_format=FLOAT))
    add("tiff-float32-rgb-range.tif",
        raw(floats(3) * 4 - 1, 32, RGB, sample_format=FLOAT, more={SMIN: ("d", [-1.0] * 3), SMAX: ("d", [3.0] * 3)}))
    write(out, "tiff-float32-rgba.tif", raw(floats(4), 32, RGB, sample_format=FLOAT, extra=[ASSOCIATED]))
    add(tiffcp(out, "tiff-float32-rgba.tif", "tiff-float32-rgba-associated-predictor.tif", "-c", "zip:3"))
    (out / "tiff-float32-rgba.tif").unlink()
    add(tiffcp(out, "tiff-float64-grey-be.tif", "tiff-float64-grey-planar-tiles16.tif", "-t", "-w", "16", "-l",
               "16", "-c", "lzw"))

    # Colours libtiff converts; the image library kept CIELab as samples.
    add("tiff-ycbcr-subsampled.tif", ycbcr(size, (2, 2)))
    add("tiff-ycbcr-subsampled-21-strips.tif", ycbcr(size, (2, 1), rows_per_strip=4))
    Image.fromarray(rgb8, "LAB").save(out / "tiff-cielab8-pillow.tif")
    add("tiff-cielab8-pillow.tif", corrected=True)

    # Files of ImageMagick's writing.
    magick_source = out / "tiff-magick-source.tif"
    magick_source.write_bytes(raw(rgb16, 16, RGB))
    subprocess.run(["convert", str(magick_source), "-compress", "zip", str(out / "tiff-magick-rgb16-zip.tif")],
                   check=True)
    subprocess.run(["convert", str(magick_source), "-depth", "8", "-colorspace", "CMYK", "-compress", "lzw",
                    str(out / "tiff-magick-cmyk8-lzw.tif")], check=True)
    magick_source.unlink()
    add("tiff-magick-rgb16-zip.tif")
    add("tiff-magick-cmyk8-lzw.tif")

    # Further directories.
    write(out, "tiff-second-page.tif", raw(picture(8, 1), 8, MINISBLACK))
    add(tiffcp(out, base, "tiff-two-pages.tif", str(out / "tiff-second-page.tif")))
    (out / "tiff-second-page.tif").unlink()

    # A huge picture that compresses to almost nothing.
    side = 40000
    add("tiff-huge-deflate.tif",
        tiff([deflate_zeros(side * side, side * 40)],
             {WIDTH: ("I", [side]), HEIGHT: ("I", [side]), BITS: ("H", [8]), COMPRESSION: ("H", [8]),
              PHOTOMETRIC: ("H", [MINISBLACK]), SAMPLES: ("H", [1]), ROWS_PER_STRIP: ("I", [side])}),
        picture_size=(side, side))
    return rows


def ycbcr(size, subsampling, rows_per_strip=None):
    """Uncompressed YCbCr in blocks of subsampling: each block's luma samples,
    then its two chroma ones; strips hold whole rows of blocks."""
    width, height = size
    across, down = subsampling
    blocks_x, blocks_y = -(-width // across), -(-height // down)
    rng = np.random.default_rng(across * 10 + down)
    luma = rng.integers(0, 256, size=(blocks_y, blocks_x, across * down))
    chroma = rng.integers(40, 216, size=(blocks_y, blocks_x, 2))
    blocks = np.concatenate([luma, chroma], axis=2).astype(np.uint8)
    step = rows_per_strip // down if rows_per_strip else blocks_y
    strips = [blocks[y:y + step].tobytes() for y in range(0, blocks_y, step)]
    tags = {WIDTH: ("I", [width]), HEIGHT: ("I", [height]), BITS: ("H", [8] * 3), COMPRESSION: ("H", [1]),
            PHOTOMETRIC: ("H", [YCBCR]), SAMPLES: ("H", [3]), ROWS_PER_STRIP: ("I", [rows_per_strip or height]),
            SUBSAMPLING: ("H", [across, down])}
    return tiff(strips, tags)


def make_damaged(out):
    rgb8 = colourful()
    width, height = SIZE
    rows = []

    def add(name, data):
        write(out, name, data)
        rows.append((name, "damaged", ""))

    def converted(name, *options):
        """The bytes of the picture as tiffcp writes it with the options."""
        write(out, "tiff-damage-source.tif", raw(rgb8, 8, RGB))
        tiffcp(out, "tiff-damage-source.tif", name, *options)
        data = (out / name).read_bytes()
        for made in ("tiff-damage-source.tif", name):
            (out / made).unlink()
        return data

    def overwritten(data, span, fill):
        """The file with part of one strip's data replaced."""
        damaged = bytearray(data)
        offset, count = span
        damaged[offset:offset + count // 2] = fill(count // 2)
        return bytes(damaged)

    # Cut short, with the directory ahead of the data or lost with its end.
    strips = samples(rgb8, 8, rows_per_strip=4)
    tags = layout_tags(rgb8, 8, RGB, rows_per_strip=4)
    uncompressed = tiff(strips, tags, directory_first=True)
    add("tiff-truncated-uncompressed.tif", uncompressed[:len(uncompressed) * 3 // 5])
    deflated = [zlib.compress(s) for s in strips]
    deflate = tiff(deflated, {**tags, COMPRESSION: ("H", [8])}, directory_first=True)
    add("tiff-truncated-deflate.tif", deflate[:len(deflate) * 3 // 5])
    tile_tags = {k: v for k, v in tags.items() if k != ROWS_PER_STRIP}
    tile_tags.update({TILE_WIDTH: ("I", [16]), TILE_LENGTH: ("I", [16])})
    tiled = tiff(tiles(rgb8, 8, 16), tile_tags, directory_first=True, tiled=True)
    add("tiff-truncated-tiles.tif", tiled[:len(tiled) * 3 // 5])
    lzw = converted("tiff-damage-lzw.tif", "-c", "lzw", "-r", "8")
    add("tiff-truncated-directory.tif", lzw[:len(lzw) // 2])
    add("tiff-header-only.tif", uncompressed[:8])
    add("tiff-empty.tif", b"")

    # Compressed streams that end early or hold noise.
    add("tiff-deflate-cut-streams.tif",
        tiff([d[:len(d) // 2] for d in deflated], {**tags, COMPRESSION: ("H", [8])}))
    rng = np.random.default_rng(11)
    noise = lambda count: rng.integers(0, 256, count, dtype=np.uint8).tobytes()
    add("tiff-lzw-garbage.tif", overwritten(lzw, strile_spans(lzw)[1], noise))
    deflate = converted("tiff-damage-deflate.tif", "-c", "zip", "-r", "8")
    add("tiff-deflate-garbage.tif", overwritten(deflate, strile_spans(deflate)[0], noise))
    jpeg = converted("tiff-damage-jpeg.tif", "-c", "jpeg", "-r", "16")
    add("tiff-jpeg-garbage.tif", overwritten(jpeg, strile_spans(jpeg)[1], lambda count: b"\0" * count))
    tiles_lzw = converted("tiff-damage-tiles.tif", "-c", "lzw", "-t", "-w", "16", "-l", "16")
    add("tiff-tile-garbage.tif", overwritten(tiles_lzw, strile_spans(tiles_lzw)[2], noise))

    # Tags that do not add up.
    add("tiff-compression-34999.tif", tiff(strips, {**tags, COMPRESSION: ("H", [34999])}))
    counts = [len(s) for s in strips]
    add("tiff-bytecounts-past-end.tif", tiff(strips, {**tags, STRIP_BYTES: ("I", counts[:-1] + [counts[-1] * 50])}))
    offsets = [8 + sum(counts[:i]) for i in range(len(counts))]
    add("tiff-offset-past-end.tif", tiff(strips, {**tags, STRIP_OFFSETS: ("I", offsets[:-1] + [1 << 24])}))
    add("tiff-strip-offsets-short.tif", tiff(strips[:3], tags))
    add("tiff-bytecounts-short.tif", tiff(strips, {**tags, STRIP_BYTES: ("I", [c // 2 for c in counts])}))
    add("tiff-no-strips.tif", tiff([], {**tags, STRIP_OFFSETS: ("I", []), STRIP_BYTES: ("I", [])}))
    # Separate planes described with one plane's strips, or with a short one.
    planar_tags = layout_tags(rgb8, 8, RGB, planar=True, rows_per_strip=height)
    planar_strips = samples(rgb8, 8, planar=True)
    add("tiff-planar-strips-mismatch.tif", tiff(planar_strips[:1], planar_tags))
    add("tiff-planar-strips-short.tif",
        tiff(planar_strips[:2] + [planar_strips[2][:width * 3]], planar_tags))
    return rows


def make_layout(out):
    rows = []

    def add(name, data, detail):
        write(out, name, data)
        rows.append((name, "layout", detail))

    float_format = {SAMPLE_FORMAT: ("H", [FLOAT])}
    add("tiff-float24.tif", raw(picture(24, 1), 24, MINISBLACK, more=float_format), "24-bit floating-point")
    add("tiff-float16-rgb.tif", raw(np.clip(floats(3), -2, 2), 16, RGB, sample_format=FLOAT), "16-bit floating-point")
    add("tiff-uint24.tif", raw(picture(24, 1), 24, MINISBLACK), "24-bit integer")
    add("tiff-complex.tif", raw(picture(16, 2), 16, MINISBLACK, sample_format=COMPLEXINT), "complex")
    add("tiff-icclab.tif", raw(picture(8, 3), 8, ICCLAB), "ICC L*a*b*")
    add("tiff-rgb8-40-samples.tif", raw(picture(8, 40), 8, RGB, extra=[UNSPECIFIED] * 37), "40 samples a pixel")
    # CIELab libtiff refuses to convert: lightness alone, and separate planes,
    # which pass its first check.
    cielab = "CIE L*a*b* colours in a layout libtiff cannot convert"
    add("tiff-cielab8-lightness.tif", raw(picture(8, 1), 8, CIELAB), cielab)
    add("tiff-cielab8-planar.tif", raw(picture(8, 3), 8, CIELAB, planar=True), cielab)
    # Refused before any of its data is read, so the data is left out.
    add("tiff-logluv.tif", raw(picture(16, 3), 16, LOGLUV, more={COMPRESSION: ("H", [SGILOG])}), "LogLuv")
    return rows


def make_oriented(out):
    """The upright picture is 40 x 24 with red, green, blue and white corner
    blocks of 8 x 8 clockwise from the top left, large enough to survive a
    reduced read; each file stores it turned so that its orientation tag turns
    it back, and tags out of range leave it as it is."""
    width, height, block = 40, 24, 8
    upright = np.full((height, width, 3), 128, dtype=np.uint8)
    upright[:block, :block] = (255, 0, 0)
    upright[:block, -block:] = (0, 255, 0)
    upright[-block:, -block:] = (0, 0, 255)
    upright[-block:, :block] = (255, 255, 255)
    stored = {
        1: upright,
        2: upright[:, ::-1],
        3: upright[::-1, ::-1],
        4: upright[::-1, :],
        5: upright.transpose(1, 0, 2),
        6: np.rot90(upright, 1),
        7: np.rot90(upright, 1)[:, ::-1],
        8: np.rot90(upright, -1),
        # Out of range: the rows are upright.
        0: upright,
        9: upright,
    }
    rows = []
    for orientation, pixels in stored.items():
        name = f"tiff-orientation-{orientation}.tif"
        write(out, name, raw(np.ascontiguousarray(pixels), 8, RGB, more={ORIENTATION: ("H", [orientation])}))
        rows.append((name, "oriented", f"{width}x{height}"))
    return rows


def make(out):
    return make_read(out) + make_damaged(out) + make_layout(out) + make_oriented(out)
