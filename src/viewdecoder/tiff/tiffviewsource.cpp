/*
 * Decodes a TIFF picture into rows of 16-bit RGB, handed to a callback in stored order. open reads
 * the tags, checks where every strip or tile lies, picks one of four decoding methods and works
 * out the memory needed; decode relies on that state, so open must have succeeded first. Strips,
 * scanlines and tiles fill one band buffer per plane, which emitRows passes through the row
 * converter, while colours left to libtiff come out of its RGBA conversion instead. Orientation is
 * only recorded, not applied.
 */
#include "viewdecoder/tiff/tiffviewsource.h"

#include "viewdecoder/exifcolourspace.h"
#include "viewdecoder/tiff/tiffhandle.h"
#include "viewdecoder/tiff/tiffrowconverter.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Strips up to this size are decoded whole, larger ones a row at a time.
constexpr std::uint64_t WholeStripBytes = 256 * 1024;
// The sample reader may look this far past a row's last sample.
constexpr std::uint64_t RowSlack = 4;
// What a handle holds besides compressed data and rows: its directory and
// codec state (a Deflate window, LZW tables, libjpeg's tables).
constexpr std::uint64_t HandleBytes = 1024 * 1024;
// Rows of its width libjpeg buffers, at most, to upsample chroma.
constexpr std::uint64_t JpegRows = 32;
// The most a band of libtiff's own RGBA conversion takes, unless 16 rows take more.
constexpr std::uint64_t RgbaBandBytes = 16 * 1024 * 1024;
constexpr std::uint16_t MaximumSamples = 32;

// Gives every report of a broken file the same beginning; what the decoder merely does not support
// is worded without it.
QString damage(const QString& words) {
    return TiffViewSource::tr("it is damaged or truncated: %1").arg(words);
}

// Serves the refusal messages only; a value without a name here is shown as its number.
QString photometricName(int photometric) {
    switch (photometric) {
    case PHOTOMETRIC_RGB: return TiffViewSource::tr("RGB");
    case PHOTOMETRIC_YCBCR: return TiffViewSource::tr("YCbCr");
    case PHOTOMETRIC_CIELAB: return TiffViewSource::tr("CIE L*a*b*");
    case PHOTOMETRIC_MASK: return TiffViewSource::tr("transparency mask");
    case PHOTOMETRIC_ICCLAB: return TiffViewSource::tr("ICC L*a*b*");
    case PHOTOMETRIC_ITULAB: return TiffViewSource::tr("ITU L*a*b*");
    case PHOTOMETRIC_CFA: return TiffViewSource::tr("colour filter array");
    case PHOTOMETRIC_LOGL: return TiffViewSource::tr("LogL");
    case PHOTOMETRIC_LOGLUV: return TiffViewSource::tr("LogLuv");
    default: return TiffViewSource::tr("photometric %1").arg(photometric);
    }
}

} // namespace

TiffViewSource::TiffViewSource(QString path)
    : m_path(std::move(path)) {}

TiffViewSource::~TiffViewSource() = default;

bool TiffViewSource::open(QString& reason) {
    // The file is opened through Qt first, which gives the system's reason on failure, the size
    // that bounds all later offset checks, and access to the EXIF data. It is closed again before
    // libtiff opens the path itself.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = tr("it cannot be opened: %1").arg(file.errorString());
        return false;
    }
    m_fileSize = std::uint64_t(file.size());
    // Needs m_fileSize, set just before, for its bounds.
    readExifColourSpace(file);
    file.close();
    m_tiff = std::make_unique<TiffHandle>(m_path);
    if (!m_tiff->get())
        return damaged(*m_tiff, reason, tr("the header cannot be read"));
    // The order matters: checkStriles uses the size and compression that readLayout stores, and
    // readLayout may already settle on the RGBA method, which chooseMethod then keeps.
    if (!readLayout(reason) || !checkStriles(reason))
        return false;
    chooseMethod();
    // The RGBA method never sets m_rowBytes, so only the other methods are tested; a zero here
    // would give empty bands.
    if (m_method != Method::Rgba && m_rowBytes == 0)
        return damaged(*m_tiff, reason, tr("the rows have no size"));
    // Comes last because it depends on the method, the band height and the largest strip or tile.
    m_info.workingBytes = workingBytes();
    return true;
}

bool TiffViewSource::readLayout(QString& reason) {
    TIFF* tiff = m_tiff->get();
    std::uint32_t width = 0, height = 0;
    // Sides beyond INT_MAX are refused, as QSize and the row loops count in int.
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0 || width > INT_MAX ||
        height > INT_MAX) {
        reason = damage(tr("the picture size is missing"));
        return false;
    }
    m_info.size = m_info.declaredSize = QSize(int(width), int(height));
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    // A value outside 1 to 8 is ignored and leaves the field as it was.
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) && orientation >= 1 && orientation <= 8)
        m_info.orientation = orientation;
    // Must run before readSamples, whose handling of YCbCr and RGB depends on m_compression.
    if (!checkCompression(reason))
        return false;
    std::uint16_t photometric = 0;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) {
        reason = damage(tr("the photometric interpretation is missing"));
        return false;
    }
    readProfile();
    return readSamples(reason, photometric);
}

// The file is itself the structure an EXIF block is: its first directory
// holds the pointer to the EXIF directory.
void TiffViewSource::readExifColourSpace(QFile& file) {
    const std::uint64_t size = m_fileSize;
    const auto fetch = [&file, size](std::uint64_t offset, std::size_t bytes, std::uint8_t* out) {
        // Comparing bytes with what remains after offset avoids the sum of the two, which a
        // damaged offset could make wrap round. A short read counts as failure.
        return offset <= size && bytes <= size - offset && file.seek(qint64(offset)) &&
               file.read(reinterpret_cast<char*>(out), qint64(bytes)) == qint64(bytes);
    };
    m_info.exifAdobeRgb = ExifColourSpace::read(fetch) == ExifColourSpace::Named::AdobeRgb;
}

void TiffViewSource::readProfile() {
    std::uint32_t size = 0;
    void* bytes = nullptr;
    // libtiff hands out a pointer into its own memory; the QByteArray takes a copy, so the profile
    // does not depend on the handle's lifetime.
    if (TIFFGetField(m_tiff->get(), TIFFTAG_ICCPROFILE, &size, &bytes) && bytes && size > 0)
        m_info.iccProfile = QByteArray(static_cast<const char*>(bytes), qsizetype(size));
}

// Separates two failures: a method number libtiff does not know counts as damage, while a known
// method that this build of libtiff lacks is reported as unsupported.
bool TiffViewSource::checkCompression(QString& reason) {
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(m_tiff->get(), TIFFTAG_COMPRESSION, &compression);
    const TIFFCodec* codec = TIFFFindCODEC(compression);
    if (!codec) {
        reason = damage(tr("the compression method %1 is unknown").arg(compression));
        return false;
    }
    if (!TIFFIsCODECConfigured(compression)) {
        reason = tr("it is compressed with %1, which the decoder cannot read")
                     .arg(QString::fromLatin1(codec->name));
        return false;
    }
    m_compression = compression;
    return true;
}

bool TiffViewSource::readSamples(QString& reason, int photometric) {
    TIFF* tiff = m_tiff->get();
    // A file without these tags gets libtiff's defaults: one bit, one sample, unsigned and
    // interleaved.
    std::uint16_t bits = 1, samples = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // Colours, alpha and a few extra channels; thousands would only make a
    // small file's rows take gigabytes before its damage shows.
    if (samples > MaximumSamples) {
        reason = tr("it has %1 samples a pixel, which the decoder cannot read").arg(samples);
        return false;
    }
    // JPEG data of several samples can be brought to RGB by libjpeg itself and keeps to the row
    // methods; YCbCr with a single sample goes to the RGBA conversion below.
    const bool jpegYcbcr = m_compression == COMPRESSION_JPEG && samples > 1;
    // Converted by libtiff, as the image library had YCbCr converted; it kept
    // L*a*b* samples as they are, as though RGB, which is wrong.
    if ((photometric == PHOTOMETRIC_YCBCR && !jpegYcbcr) ||
        (photometric == PHOTOMETRIC_RGB && m_compression == COMPRESSION_OJPEG) ||
        photometric == PHOTOMETRIC_CIELAB) {
        // Some layouts pass the check and are refused only when the conversion begins.
        char message[1024] = {};
        // A trial start only, ended again at once; decodeRgba begins its own conversion later.
        TIFFRGBAImage picture{};
        if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&picture, tiff, 0, message)) {
            // A text from the error handler means libtiff met a fault in the file; without one the
            // layout is just unsupported, and the reason is in message.
            if (!m_tiff->error().isEmpty())
                return damaged(*m_tiff, reason, QString());
            reason =
                tr("it has %1 colours in a layout libtiff cannot convert (%2), which the decoder cannot read")
                    .arg(photometricName(photometric), QString::fromLocal8Bit(message));
            return false;
        }
        TIFFRGBAImageEnd(&picture);
        // Returning here leaves m_layout and m_planes untouched, so nothing on the RGBA path may
        // rely on them.
        m_method = Method::Rgba;
        return true;
    }
    if (format == SAMPLEFORMAT_COMPLEXINT || format == SAMPLEFORMAT_COMPLEXIEEEFP) {
        reason = tr("it has complex samples, which the decoder cannot read");
        return false;
    }
    // Signed and untyped integers are read as unsigned, as the image library read them.
    const bool floating = format == SAMPLEFORMAT_IEEEFP;
    // These limits match the converter, which reads floating point as 32 or 64 bits and packs
    // integers of up to 16 bits, or 32.
    if (floating && bits != 32 && bits != 64) {
        reason = tr("it has %1-bit floating-point samples, which the decoder cannot read").arg(bits);
        return false;
    }
    if (!floating && (bits == 0 || (bits > 16 && bits != 32))) {
        reason = tr("it has %1-bit integer samples, which the decoder cannot read").arg(bits);
        return false;
    }
    TiffRowConverter::Layout layout;
    layout.width = m_info.size.width();
    layout.bits = bits;
    layout.floating = floating;
    layout.samplesPerPixel = samples;
    layout.planar = planar == PLANARCONFIG_SEPARATE;
    std::uint16_t extras = 0;
    std::uint16_t* extra = nullptr;
    // Only the first extra sample is looked at, and extra is read only after the call has
    // succeeded with a count above 0.
    const bool associated = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extras, &extra) && extras > 0 &&
                            extra[0] == EXTRASAMPLE_ASSOCALPHA;
    using Colours = TiffRowConverter::Colours;
    switch (photometric) {
    // Differs from black-is-zero only in the flag, so it falls through to share the grey case.
    case PHOTOMETRIC_MINISWHITE: layout.minIsWhite = true; [[fallthrough]];
    case PHOTOMETRIC_MINISBLACK: layout.colours = Colours::Grey; break;
    case PHOTOMETRIC_RGB: layout.colours = associated ? Colours::RgbAssociated : Colours::Rgb; break;
    case PHOTOMETRIC_SEPARATED: layout.colours = Colours::Cmyk; break;
    case PHOTOMETRIC_YCBCR:
        // JPEG: libjpeg gives RGB.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        m_jpegRgb = true;
        layout.colours = Colours::Rgb;
        break;
    case PHOTOMETRIC_PALETTE: {
        // The palette needs an entry for each possible index, so indices are held to 16 bits, at
        // most 65536 entries.
        if (floating || bits > 16) {
            reason = tr("it has %1 palette indices, which the decoder cannot read")
                         .arg(floating ? tr("floating-point") : tr("%1-bit").arg(bits));
            return false;
        }
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            reason = damage(tr("the palette has no colour map"));
            return false;
        }
        // An 8-bit index asks for 256 entries, stored as 768 values.
        layout.palette = TiffRowConverter::paletteOf(red, green, blue, std::size_t(1) << bits);
        layout.colours = Colours::Palette;
        break;
    }
    default:
        reason = tr("it holds %1 colours, which the decoder cannot read").arg(photometricName(photometric));
        return false;
    }
    const int channels = TiffRowConverter::channelsOf(layout.colours);
    // With fewer samples than channels the converter would take the next pixel's samples for this
    // one's colours.
    if (samples < channels) {
        reason = damage(tr("%1 samples a pixel are too few for its colours").arg(samples));
        return false;
    }
    // Each limit is replaced only when its tag is present; otherwise 0 or 1 stays.
    double limit = 0.0;
    if (floating && TIFFGetField(tiff, TIFFTAG_SMINSAMPLEVALUE, &limit))
        layout.floatMin = limit;
    if (floating && TIFFGetField(tiff, TIFFTAG_SMAXSAMPLEVALUE, &limit))
        layout.floatMax = limit;
    // Planes of extra samples are left out, so they are neither read nor given a buffer.
    m_planes = layout.planar ? channels : 1;
    m_info.colours = layout.colours == Colours::Grey   ? ViewSource::Colours::Grey
                     : layout.colours == Colours::Cmyk ? ViewSource::Colours::Cmyk
                                                       : ViewSource::Colours::Rgb;
    // A palette is excluded although its indices may be small, since its entries are 16-bit
    // colours.
    m_info.eightBits = !floating && bits <= 8 && layout.colours != Colours::Palette;
    // The converter's rows are made only once decode runs, after its caller
    // has reserved what workingBytes tells: a header can declare any width.
    m_layout = std::move(layout);
    return true;
}

// Looks at every strip or tile before any decoding, so a truncated file is refused at open instead
// of after part of the picture has been delivered. It also finds the largest compressed size for
// the memory estimate.
bool TiffViewSource::checkStriles(QString& reason) {
    TIFF* tiff = m_tiff->get();
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const std::uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    if (count == 0) {
        reason = damage(tiled ? tr("there are no tiles") : tr("there are no strips"));
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        int error = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, i, &error);
        // The byte count is asked for only when the offset could be read, so error still tells of
        // either failure.
        const std::uint64_t bytes = error ? 0 : TIFFGetStrileByteCountWithErr(tiff, i, &error);
        if (error)
            return damaged(*m_tiff, reason, tr("the strip and tile offsets cannot be read"));
        if (offset == 0 || bytes == 0) {
            reason = damage(tiled ? tr("tile %1 has no data").arg(i) : tr("strip %1 has no data").arg(i));
            return false;
        }
        // The first test keeps the subtraction in the second from wrapping; adding offset and
        // bytes could overflow on damaged values.
        if (offset > m_fileSize || bytes > m_fileSize - offset) {
            reason = damage(tiled ? tr("tile %1 runs past the end of the file").arg(i)
                                  : tr("strip %1 runs past the end of the file").arg(i));
            return false;
        }
        // libtiff reads uncompressed data whole, whatever the byte count says.
        if (m_compression == COMPRESSION_NONE && bytes < uncompressedBytes(i)) {
            reason = damage(
                tiled ? tr("tile %1 holds %2 bytes of %3").arg(i).arg(bytes).arg(uncompressedBytes(i))
                      : tr("strip %1 holds %2 bytes of %3").arg(i).arg(bytes).arg(uncompressedBytes(i)));
            return false;
        }
        m_largestStrile = std::max(m_largestStrile, bytes);
    }
    return true;
}

// Strips are numbered plane after plane and the last of a plane may be shorter. With 100 rows in
// strips of 30 there are 4 per plane; strip 7 is the second plane's fourth, begins at row 90 and
// holds 10 rows. Tiles are stored at full size even at the edges.
std::uint64_t TiffViewSource::uncompressedBytes(std::uint32_t strile) const {
    TIFF* tiff = m_tiff->get();
    if (TIFFIsTiled(tiff))
        return TIFFTileSize64(tiff);
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const auto height = std::uint32_t(m_info.size.height());
    // The default is the largest 32-bit number, meaning one strip for everything. Clamping it to
    // the height keeps the rounding sum below from wrapping, and the lower limit of 1 prevents a
    // division by zero.
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
    const std::uint32_t perPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
    const std::uint32_t first = strile % perPlane * rowsPerStrip;
    return TIFFVStripSize64(tiff, std::min(rowsPerStrip, height - first));
}

void TiffViewSource::chooseMethod() {
    TIFF* tiff = m_tiff->get();
    const bool tiled = TIFFIsTiled(tiff) != 0;
    std::uint32_t rows = 0;
    if (tiled)
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    // A band is one strip or one row of tiles high, never more than the picture; decodeStrips and
    // decodeTiles need this so that each band starts on a strip or tile boundary.
    m_bandRows = std::clamp<std::uint32_t>(rows, 1, std::uint32_t(m_info.size.height()));
    if (m_method == Method::Rgba) {
        // libtiff decodes any run of rows; this many stay whole blocks of chroma.
        const std::uint64_t fitting =
            RgbaBandBytes / (std::uint64_t(m_info.size.width()) * sizeof(std::uint32_t));
        // At a width of 4000, 1048 rows fit in 16 MiB and are cut to 1040, a multiple of 16. When
        // fewer than 16 fit, 16 are taken, and a shorter strip or tile keeps its own height.
        m_bandRows = std::min(m_bandRows, std::uint32_t(std::max<std::uint64_t>(16, fitting / 16 * 16)));
        return;
    }
    m_rowBytes = TIFFScanlineSize64(tiff);
    if (tiled) {
        m_method = Method::Tiles;
    } else if (TIFFStripSize64(tiff) <= WholeStripBytes) {
        m_method = Method::Strips;
    } else {
        m_method = Method::Scanlines;
        m_bandRows = 1;
    }
}

// An estimate of what decode will hold at once, to be kept in step with the buffers made there.
// For 8-bit RGB 1000 pixels wide in strips of 10 rows, the bands take 30004 bytes, the RGB row
// 6000 and the converter 6000, with the handle's share added.
std::uint64_t TiffViewSource::workingBytes() const {
    TIFF* tiff = m_tiff->get();
    const std::uint64_t width = std::uint64_t(m_info.size.width());
    const bool jpeg = m_compression == COMPRESSION_JPEG;
    const std::uint64_t handle = HandleBytes + m_largestStrile + (jpeg ? JpegRows * m_rowBytes : 0);
    const std::uint64_t rgb = width * 3 * sizeof(std::uint16_t);
    if (m_method == Method::Rgba) {
        // Besides the raster, room is counted for one decoded strip or tile inside libtiff's
        // conversion.
        const std::uint64_t unit = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
        return handle + rgb + width * m_bandRows * sizeof(std::uint32_t) + unit;
    }
    const std::uint64_t bands = std::uint64_t(m_planes) * (m_bandRows * m_rowBytes + RowSlack);
    // The size of the converter's own channel buffer, counted even for layouts that bypass it.
    const std::uint64_t converter =
        width * std::uint64_t(TiffRowConverter::channelsOf(m_layout.colours)) * sizeof(std::uint16_t);
    const std::uint64_t common = bands + rgb + converter;
    switch (m_method) {
    // Scanlines open a handle per plane, so the handle's share is multiplied; tiles need one more
    // buffer to decode into before their rows are copied to the band.
    case Method::Scanlines: return common + std::uint64_t(m_planes) * handle;
    case Method::Tiles: return common + handle + TIFFTileSize64(tiff);
    default: return common + handle;
    }
}

bool TiffViewSource::decode(const RowHandler& row, QString& reason) {
    // The decoders take any error text as failure, so one left over from open would stop the first
    // strip or row.
    m_tiff->clearError();
    bool ok = false;
    try {
        // Built inside the try, since its buffer grows with the declared width and may fail to
        // allocate like the bands. The RGBA path does without it.
        if (m_method != Method::Rgba)
            m_converter = std::make_unique<TiffRowConverter>(m_layout, m_cmykConversion);
        switch (m_method) {
        case Method::Strips: ok = decodeStrips(row, reason); break;
        case Method::Scanlines: ok = decodeScanlines(row, reason); break;
        case Method::Tiles: ok = decodeTiles(row, reason); break;
        case Method::Rgba: ok = decodeRgba(row, reason); break;
        }
    } catch (const std::bad_alloc&) {
        // ok is still false at this point, because the assignment from the decoder never took
        // place.
        reason = tr("there is not enough memory to decode it");
    }
    // Reached after success, failure and lack of memory alike; clearing the outer vector frees
    // each plane's bytes.
    m_bands.clear();
    m_rgb = {};
    return ok;
}

// One buffer per plane, with the slack only after the last row: a read past an earlier row lands
// in the row that follows it.
void TiffViewSource::allocateBands(std::uint32_t rows) {
    m_bands.assign(std::size_t(m_planes),
                   std::vector<std::uint8_t>(std::size_t(rows * m_rowBytes + RowSlack)));
    m_rgb.resize(std::size_t(m_info.size.width()) * 3);
}

void TiffViewSource::emitRows(int y, int rows, const RowHandler& row) {
    // Four places suffice, since m_planes is 1 or the channel count, which is at most 4. An
    // interleaved picture fills only the first.
    const std::uint8_t* planes[4] = {};
    for (int r = 0; r < rows; ++r) {
        for (int p = 0; p < m_planes; ++p)
            planes[p] = m_bands[std::size_t(p)].data() + std::size_t(r) * m_rowBytes;
        m_converter->convert(planes, m_rgb.data());
        // m_rgb is overwritten by the next row, so the handler has to use or copy the pixels
        // before it returns.
        row(y + r, m_rgb.data());
    }
}

bool TiffViewSource::decodeStrips(const RowHandler& row, QString& reason) {
    TIFF* tiff = m_tiff->get();
    allocateBands(m_bandRows);
    const int height = m_info.size.height();
    for (int y = 0; y < height; y += int(m_bandRows)) {
        // The last strip may be shorter: 100 rows in bands of 30 end with 10.
        const int rows = std::min(int(m_bandRows), height - y);
        const auto wanted = tmsize_t(std::uint64_t(rows) * m_rowBytes);
        for (int p = 0; p < m_planes; ++p) {
            const std::uint32_t strip = TIFFComputeStrip(tiff, std::uint32_t(y), std::uint16_t(p));
            // Both tests are needed: the exact byte count catches short strips, and the error text
            // catches faults a codec reports although it returns the full size.
            if (TIFFReadEncodedStrip(tiff, strip, m_bands[std::size_t(p)].data(), wanted) != wanted ||
                !m_tiff->error().isEmpty())
                return damaged(*m_tiff, reason, tr("strip %1 decodes to too few rows").arg(strip));
        }
        emitRows(y, rows, row);
    }
    return true;
}

bool TiffViewSource::decodeScanlines(const RowHandler& row, QString& reason) {
    // A handle of its own for every plane, since each reads its strip from the
    // start again when the previous row came from another strip.
    std::vector<std::unique_ptr<TiffHandle>> more;
    // The plain pointers put the first handle and the extra ones in plane order; the extra ones
    // are owned by more, which closes them on every return.
    std::vector<TiffHandle*> handles{m_tiff.get()};
    for (int p = 1; p < m_planes; ++p) {
        more.push_back(std::make_unique<TiffHandle>(m_path));
        if (!more.back()->get())
            return damaged(*more.back(), reason, tr("the file cannot be opened again"));
        // The colour mode belongs to a handle, not to the file, so each new one must be told, or
        // its rows would not match m_rowBytes.
        if (m_jpegRgb)
            TIFFSetField(more.back()->get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        handles.push_back(more.back().get());
    }
    allocateBands(1);
    const int height = m_info.size.height();
    for (int y = 0; y < height; ++y) {
        for (int p = 0; p < m_planes; ++p) {
            TiffHandle& handle = *handles[std::size_t(p)];
            // Rows are asked for strictly in order on each handle, which lets libtiff go on
            // through a compressed strip without starting it again.
            if (TIFFReadScanline(handle.get(), m_bands[std::size_t(p)].data(), std::uint32_t(y),
                                 std::uint16_t(p)) < 0 ||
                !handle.error().isEmpty())
                return damaged(handle, reason, tr("row %1 cannot be decoded").arg(y));
        }
        emitRows(y, 1, row);
    }
    return true;
}

// Decodes a row of tiles at a time, copying each tile's part into the band until whole picture
// rows stand there for emitRows.
bool TiffViewSource::decodeTiles(const RowHandler& row, QString& reason) {
    TIFF* tiff = m_tiff->get();
    std::uint32_t tileWidth = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    const auto bits = std::uint32_t(m_layout.bits);
    // libjpeg's RGB has three samples whatever the file stores.
    const std::uint64_t pixelBits = std::uint64_t(bits) * (m_layout.planar ? 1
                                                           : m_jpegRgb     ? 3
                                                                           : m_layout.samplesPerPixel);
    // Tiles are joined by copying bytes, so each must begin on a byte: 16 one-bit pixels fill 2
    // bytes, while a width of 12 would put the second tile in mid-byte.
    if (tileWidth == 0 || tileWidth * bits % 8 != 0)
        return damaged(*m_tiff, reason, tr("the tiles do not start on whole bytes"));
    const tmsize_t tileBytes = TIFFTileSize(tiff);
    const std::uint64_t tileRowBytes = TIFFTileRowSize64(tiff);
    // The size is signed and may be 0 or less on failure; it is raised to 0 for the allocation,
    // and the loop refuses it before reading.
    std::vector<std::uint8_t> tile(std::size_t(std::max<tmsize_t>(tileBytes, 0)));
    allocateBands(m_bandRows);
    const int width = m_info.size.width(), height = m_info.size.height();
    for (int y = 0; y < height; y += int(m_bandRows)) {
        const int rows = std::min(int(m_bandRows), height - y);
        for (int p = 0; p < m_planes; ++p) {
            std::uint8_t* band = m_bands[std::size_t(p)].data();
            for (std::uint32_t x = 0; x < std::uint32_t(width); x += tileWidth) {
                const std::uint32_t index = TIFFComputeTile(tiff, x, std::uint32_t(y), 0, std::uint16_t(p));
                if (tileBytes <= 0 || TIFFReadEncodedTile(tiff, index, tile.data(), tileBytes) != tileBytes ||
                    !m_tiff->error().isEmpty())
                    return damaged(*m_tiff, reason, tr("tile %1 cannot be decoded").arg(index));
                const std::uint64_t start = x * pixelBits / 8;
                // Cuts off the padding of the rightmost tile. For 8-bit RGB 100 pixels wide in
                // tiles of 64, the second starts at byte 192 of a 300-byte row, so 108 of its 192
                // bytes are copied.
                const auto bytes = std::size_t(std::min(tileRowBytes, m_rowBytes - start));
                // rows stops at the picture's end, so padding rows in the bottom tiles are left
                // behind.
                for (int r = 0; r < rows; ++r)
                    std::memcpy(band + std::size_t(r) * m_rowBytes + start,
                                tile.data() + std::size_t(r) * tileRowBytes, bytes);
            }
        }
        emitRows(y, rows, row);
    }
    return true;
}

// Lets libtiff convert the colours band by band. The picture is begun once and serves all bands,
// with only its row offset moving, and is ended after the loop on success and failure alike.
bool TiffViewSource::decodeRgba(const RowHandler& row, QString& reason) {
    TIFF* tiff = m_tiff->get();
    char message[1024] = {};
    TIFFRGBAImage picture{};
    if (!TIFFRGBAImageBegin(&picture, tiff, 0, message))
        return damaged(*m_tiff, reason, QString::fromLocal8Bit(message));
    // Rows as stored: no flip.
    picture.req_orientation = picture.orientation;
    const int width = m_info.size.width(), height = m_info.size.height();
    std::vector<std::uint32_t> raster(std::size_t(width) * m_bandRows);
    m_rgb.resize(std::size_t(width) * 3);
    int y = 0;
    bool ok = true;
    for (; ok && y < height; y += int(m_bandRows)) {
        const int rows = std::min(int(m_bandRows), height - y);
        picture.row_offset = y;
        picture.col_offset = 0;
        // The width also serves as the raster's row length, so each band fills the buffer from its
        // start without gaps.
        ok = TIFFRGBAImageGet(&picture, raster.data(), std::uint32_t(width), std::uint32_t(rows)) &&
             m_tiff->error().isEmpty();
        // A band that failed is not passed on, not even the rows decoded before the fault.
        for (int r = 0; ok && r < rows; ++r) {
            const std::uint32_t* pixel = raster.data() + std::size_t(r) * std::size_t(width);
            std::uint16_t* out = m_rgb.data();
            for (int x = 0; x < width; ++x, out += 3) {
                // 8-bit values are widened by 257, so 255 becomes 65535; the raster's alpha is
                // dropped.
                out[0] = std::uint16_t(TIFFGetR(pixel[x]) * 257);
                out[1] = std::uint16_t(TIFFGetG(pixel[x]) * 257);
                out[2] = std::uint16_t(TIFFGetB(pixel[x]) * 257);
            }
            row(y + r, m_rgb.data());
        }
    }
    TIFFRGBAImageEnd(&picture);
    // The loop has already stepped y past the failed band, so a band is taken off again and the
    // message names that band's first row.
    return ok || damaged(*m_tiff, reason, tr("row %1 cannot be decoded").arg(y - int(m_bandRows)));
}

// Returns false in every case so that callers can fail in a single return. libtiff's own text is
// preferred and the fallback is used only when there is none.
bool TiffViewSource::damaged(const TiffHandle& handle, QString& reason, const QString& fallback) {
    reason = damage(handle.error().isEmpty() ? fallback : handle.error());
    return false;
}
