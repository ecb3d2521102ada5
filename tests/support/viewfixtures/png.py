"""PNG views of every colour type and bit depth, written chunk by chunk so
that sizes, chunk order, CRCs and truncation are exactly what each case needs.
The other modules take their pictures and PNG writer from here."""
import struct
import zlib

import numpy as np

SIGNATURE = b"\x89PNG\r\n\x1a\n"

# Adam7 passes: first column, first row, column step, row step.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]

GREY, RGB, PALETTE, GREY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GREY: 1, RGB: 3, PALETTE: 1, GREY_ALPHA: 2, RGBA: 4}


def picture(width, height, maximum=255):
    """A smooth picture whose channels run in different directions, so that a
    swapped channel, a flip or a transposition shows; samples 0..maximum."""
    y, x = np.mgrid[0:height, 0:width].astype(np.float64)
    u = x / max(width - 1, 1)
    v = y / max(height - 1, 1)
    red = 0.15 + 0.8 * u
    green = 0.1 + 0.6 * v + 0.2 * np.sin(6.0 * u)
    blue = 0.9 - 0.5 * u * v - 0.3 * v
    rgb = np.stack([red, green, blue], axis=-1).clip(0.0, 1.0)
    return np.rint(rgb * maximum).astype(np.int64)


def grey_picture(width, height, maximum=255):
    rgb = picture(width, height, maximum)
    return (rgb[..., :1] * 3 + rgb[..., 1:2] * 5 + rgb[..., 2:3] * 2 + 5) // 10


def alpha_plane(width, height, maximum=255):
    y, x = np.mgrid[0:height, 0:width]
    return ((x * 7 + y * 13) % (maximum + 1))[..., None].astype(np.int64)


def chunk(kind, data, crc=None):
    if crc is None:
        crc = zlib.crc32(kind + data)
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc & 0xFFFFFFFF)


def ihdr(width, height, depth, colour, interlace=0):
    return struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)


def pack_row(samples, depth):
    if depth == 16:
        return samples.astype(">u2").tobytes()
    if depth == 8:
        return samples.astype(np.uint8).tobytes()
    per = 8 // depth
    padded = np.zeros(-(-len(samples) // per) * per, dtype=np.int64)
    padded[: len(samples)] = samples
    shifts = np.arange(per - 1, -1, -1) * depth
    return (padded.reshape(-1, per) << shifts).sum(axis=1).astype(np.uint8).tobytes()


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(rows, bpp):
    """Each row behind its filter byte, the five filters taking turns."""
    out = bytearray()
    previous = bytes(len(rows[0])) if rows else b""
    for index, row in enumerate(rows):
        kind = index % 5
        line = bytearray(len(row))
        for i, value in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
            line[i] = (value - predictor) & 0xFF
        out.append(kind)
        out += line
        previous = row
    return bytes(out)


def scanlines(pixels, depth, interlace=False):
    channels = pixels.shape[2]
    bpp = max(1, channels * depth // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    data = b""
    for x0, y0, dx, dy in passes:
        sub = pixels[y0::dy, x0::dx]
        if sub.size == 0:
            continue
        data += filtered([pack_row(row.ravel(), depth) for row in sub], bpp)
    return data


def chunks(pixels, depth, colour, interlace=False, palette=None, trns=None, before=(), after=(), idat=None):
    """The file's chunks as (kind, data) pairs, IEND last. idat is the size of
    each IDAT chunk (one chunk when None)."""
    height, width = pixels.shape[:2]
    stream = zlib.compress(scanlines(pixels, depth, interlace), 9)
    result = [(b"IHDR", ihdr(width, height, depth, colour, 1 if interlace else 0))]
    result += list(before)
    if palette is not None:
        result.append((b"PLTE", bytes(np.asarray(palette, dtype=np.uint8).ravel())))
    if trns is not None:
        result.append((b"tRNS", trns))
    step = idat or len(stream)
    result += [(b"IDAT", stream[i : i + step]) for i in range(0, len(stream), step)]
    result += list(after)
    result.append((b"IEND", b""))
    return result


def serialize(pairs, bad_crc=None):
    """The bytes of the file; the first chunk of kind bad_crc gets a wrong CRC."""
    out = bytearray(SIGNATURE)
    for kind, data in pairs:
        crc = None
        if kind == bad_crc:
            crc = zlib.crc32(kind + data) ^ 0x5A5A5A5A
            bad_crc = None
        out += chunk(kind, data, crc)
    return bytes(out)


def idat_span(data):
    """Offsets of the first IDAT's data and of the end of the last IDAT's data."""
    at, first, last = len(SIGNATURE), None, None
    while at + 8 <= len(data):
        length = struct.unpack(">I", data[at : at + 4])[0]
        if data[at + 4 : at + 8] == b"IDAT":
            first = at + 8 if first is None else first
            last = at + 8 + length
        at += 12 + length
    return first, last


def png_bytes(pixels, depth, colour, **options):
    return serialize(chunks(pixels, depth, colour, **options))


def palette_picture(width, height, depth, entries=None):
    """Indices into a palette of distinct colours, in bands that follow the picture's red."""
    entries = entries or (1 << depth)
    rgb = picture(width, height)
    index = (rgb[..., 0] * entries // 256 + rgb[..., 1] * 3 // 256) % entries
    rng = np.random.default_rng(depth * 31 + entries)
    palette = rng.integers(0, 256, size=(entries, 3))
    return index[..., None], palette


def make(out):
    rows = []

    def save(name, data, kind, detail):
        (out / name).write_bytes(data)
        rows.append((name, kind, detail))

    w, h = 61, 43
    size = f"{w}x{h}"

    # Palette, with and without transparency.
    for depth in (1, 2, 4, 8):
        entries = 200 if depth == 8 else None
        index, palette = palette_picture(w, h, depth, entries)
        save(f"png-palette{depth}.png", png_bytes(index, depth, PALETTE, palette=palette), "read", size)
        alpha = bytes((i * 37) % 256 for i in range(len(palette) - 1))
        save(f"png-palette{depth}-trns.png", png_bytes(index, depth, PALETTE, palette=palette, trns=alpha),
             "read", size)

    # Grey of every depth; a transparent grey, too.
    for depth in (1, 2, 4, 8, 16):
        grey = grey_picture(w, h, (1 << depth) - 1)
        save(f"png-grey{depth}.png", png_bytes(grey, depth, GREY), "read", size)
    for depth in (2, 8, 16):
        grey = grey_picture(w, h, (1 << depth) - 1)
        key = struct.pack(">H", int(grey[h // 2, w // 2, 0]))
        save(f"png-grey{depth}-trns.png", png_bytes(grey, depth, GREY, trns=key), "read", size)
        if depth < 8:
            continue
        alpha = alpha_plane(w, h, (1 << depth) - 1)
        save(f"png-greyalpha{depth}.png", png_bytes(np.concatenate([grey, alpha], axis=2), depth, GREY_ALPHA),
             "read", size)

    # RGB and RGBA, 8 and 16 bits.
    for depth in (8, 16):
        rgb = picture(w, h, (1 << depth) - 1)
        save(f"png-rgb{depth}.png", png_bytes(rgb, depth, RGB), "read", size)
        rgba = np.concatenate([rgb, alpha_plane(w, h, (1 << depth) - 1)], axis=2)
        save(f"png-rgba{depth}.png", png_bytes(rgba, depth, RGBA), "read", size)
    rgb = picture(w, h)
    key = struct.pack(">HHH", *(int(v) for v in rgb[0, 0]))
    save("png-rgb8-trns.png", png_bytes(rgb, 8, RGB, trns=key), "read", size)

    # Adam7: sizes that leave some passes empty, and sub-byte samples.
    save("png-adam7-rgb8.png", png_bytes(rgb, 8, RGB, interlace=True), "read", size)
    rgba16 = np.concatenate([picture(w, h, 65535), alpha_plane(w, h, 65535)], axis=2)
    save("png-adam7-rgba16.png", png_bytes(rgba16, 16, RGBA, interlace=True), "read", size)
    index, palette = palette_picture(w, h, 2)
    save("png-adam7-palette2.png", png_bytes(index, 2, PALETTE, palette=palette, interlace=True), "read", size)
    save("png-adam7-grey1.png", png_bytes(grey_picture(w, h, 1), 1, GREY, interlace=True), "read", size)
    for tw, th in ((1, 1), (3, 2), (2, 7)):
        save(f"png-adam7-rgb8-{tw}x{th}.png", png_bytes(picture(tw, th), 8, RGB, interlace=True),
             "read", f"{tw}x{th}")

    # The data spread over many IDAT chunks, some of them empty.
    save("png-idat-split.png", png_bytes(rgb, 8, RGB, idat=97), "read", size)
    split = chunks(rgb, 8, RGB, idat=301)
    spread = []
    for kind, data in split:
        if kind == b"IDAT":
            spread.append((b"IDAT", b""))
        spread.append((kind, data))
    save("png-idat-empty.png", serialize(spread), "read", size)

    # A large enough picture for the reduced reads to scale.
    big = picture(403, 301)
    save("png-rgb8-large.png", png_bytes(big, 8, RGB), "read", "403x301")

    # Ancillary chunks the decoder must pass over: text, gamma and
    # chromaticities, an unknown private chunk, an animation.
    text = [(b"tEXt", b"Comment\x00made for the decoder"), (b"zTXt", b"Title\x00\x00" + zlib.compress(b"z")),
            (b"iTXt", b"Author\x00\x00\x00\x00\x00someone")]
    colour = [(b"gAMA", struct.pack(">I", 45455)),
              (b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000))]
    save("png-ancillary.png",
         serialize(chunks(rgb, 8, RGB, before=colour + [(b"prVt", b"\x01\x02\x03")], after=text)), "read", size)
    save("png-srgb-iccp.png",
         serialize(chunks(rgb, 8, RGB, before=[(b"iCCP", b"icc\x00\x00" + zlib.compress(b"\x00" * 128))])),
         "read", size)
    linear = [(b"gAMA", struct.pack(">I", 100000)), (b"sBIT", b"\x05\x06\x05")]
    save("png-linear-sbit.png", serialize(chunks(rgb, 8, RGB, before=linear)), "read", size)
    grey16 = grey_picture(w, h, 65535)
    save("png-grey16-sbit.png", serialize(chunks(grey16, 16, GREY, before=[(b"sBIT", b"\x0c")])), "read", size)
    save("png-name with spaces \u00e9\u00df.png", png_bytes(rgb, 8, RGB), "read", size)
    actl = (b"acTL", struct.pack(">II", 2, 0))
    fctl = (b"fcTL", struct.pack(">IIIIIHHBB", 0, w, h, 0, 0, 1, 10, 0, 0))
    frame = zlib.compress(scanlines(picture(w, h)[::-1], 8))
    second = [(b"fcTL", struct.pack(">IIIIIHHBB", 1, w, h, 0, 0, 1, 10, 0, 0)),
              (b"fdAT", struct.pack(">I", 2) + frame)]
    save("png-animated.png", serialize(chunks(rgb, 8, RGB, before=[actl, fctl], after=second)), "read", size)

    # Oddities that stay readable: an ancillary chunk's wrong CRC, no IEND
    # after complete data, bytes after IEND.
    save("png-crc-text.png", serialize(chunks(rgb, 8, RGB, after=text), bad_crc=b"tEXt"), "read", size)
    save("png-no-iend.png", serialize(chunks(rgb, 8, RGB)[:-1]), "read", size)
    save("png-trailing-bytes.png", png_bytes(rgb, 8, RGB) + b"\x00trailing bytes\xff" * 4, "read", size)

    # Damage.
    whole = chunks(rgb, 8, RGB)
    save("png-crc-idat.png", serialize(whole, bad_crc=b"IDAT"), "damaged", "IDAT CRC")
    save("png-crc-ihdr.png", serialize(whole, bad_crc=b"IHDR"), "damaged", "IHDR CRC")
    complete = serialize(whole)
    idat_at = complete.index(b"IDAT")
    idat_length = struct.unpack(">I", complete[idat_at - 4 : idat_at])[0]
    save("png-cut-idat.png", complete[: idat_at + 4 + idat_length // 2], "damaged", "cut in IDAT")
    save("png-cut-ihdr.png", complete[:20], "damaged", "cut in IHDR")
    save("png-signature-only.png", SIGNATURE, "damaged", "signature alone")
    # Cut early, late and just before the end of the image data.
    index4, palette4 = palette_picture(403, 301, 4)
    bases = {
        "rgb8-large": png_bytes(big, 8, RGB, idat=4096),
        "adam7-rgba16": png_bytes(rgba16, 16, RGBA, interlace=True),
        "grey1": png_bytes(grey_picture(403, 301, 1), 1, GREY),
        "palette4": png_bytes(index4, 4, PALETTE, palette=palette4),
    }
    for base, data in bases.items():
        first, last = idat_span(data)
        assert last - first > 200
        for label, at in (("10", first + (last - first) // 10), ("90", first + (last - first) * 9 // 10),
                          ("end", last - 64)):
            save(f"png-cut-{label}-{base}.png", data[:at], "damaged", f"cut in IDAT ({label})")
    # Cut in a chunk after complete image data.
    after = serialize(chunks(rgb, 8, RGB, after=text))
    save("png-cut-after-idat.png", after[: idat_span(after)[1] + 20], "read", size)
    stream = dict(whole)[b"IDAT"]
    rng = np.random.default_rng(7)
    garbage = stream[:40] + bytes(rng.integers(0, 256, len(stream) - 40, dtype=np.uint8))
    save("png-zlib-garbage.png", serialize([(k, garbage if k == b"IDAT" else d) for k, d in whole]),
         "damaged", "deflate data")
    short = zlib.compress(scanlines(rgb[: h // 2], 8), 9)
    save("png-short-data.png", serialize([(k, short if k == b"IDAT" else d) for k, d in whole]),
         "damaged", "half the rows")
    save("png-no-idat.png", serialize([whole[0], whole[-1]]), "damaged", "no IDAT")
    index, palette = palette_picture(w, h, 4)
    save("png-no-plte.png", png_bytes(index, 4, PALETTE), "damaged", "no PLTE")
    save("png-zero-width.png", serialize([(b"IHDR", ihdr(0, h, 8, RGB))] + whole[1:]), "damaged", "width 0")
    save("png-bad-depth.png", serialize([(b"IHDR", ihdr(w, h, 4, RGB))] + whole[1:]), "damaged",
         "RGB of 4 bits")

    # Declared sizes beyond any memory budget, with a token of data. An
    # interlaced picture is held whole whatever size is asked for.
    token = zlib.compress(bytes(16 * 3 * 100000 + 16))
    save("png-budget-huge.png",
         serialize([(b"IHDR", ihdr(100000, 100000, 8, RGB)), (b"IDAT", token), (b"IEND", b"")]),
         "budget", "100000x100000")
    token = zlib.compress(bytes(4096))
    save("png-budget-adam7.png",
         serialize([(b"IHDR", ihdr(200000, 200000, 16, RGBA, 1)), (b"IDAT", token), (b"IEND", b"")]),
         "budget", "200000x200000 whole")
    return rows
