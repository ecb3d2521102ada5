/*
 * Makes colour charts of known sRGB patches in a given ICC profile, writes them as JPEG, PNG or
 * TIFF, and measures the Lab colours of pictures read back. A chart starts as a list of sRGB
 * bytes, passes through littleCMS into the profile's space and becomes a Raster, which the writers
 * store with the profile embedded. Reading goes the other way: the file's first bytes choose the
 * decoder, and labsAt averages pixels and converts them to Lab. In a Raster, CMYK is held with the
 * full value meaning no ink, and each reader and writer converts to or from that convention where
 * its format differs.
 */
#include "support/colourcharts.h"

#include <QFile>
#include <QFileInfo>

#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace {

using Rgb8 = std::array<std::uint8_t, 3>;

// Closes what the C libraries hand out when it goes out of scope.
struct ProfileCloser {
    // A unique_ptr does not call its deleter when it holds null, so a failed open never reaches
    // this or the other closers.
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
struct TransformCloser {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformCloser>;
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// Gives a null File when the open fails, which the callers test before they use it.
File openFile(const QString& path, const char* mode) {
    return File(std::fopen(QFile::encodeName(path), mode));
}

// The first call has no buffer and only reports the size; the second fills a buffer of that size.
// A failure in either gives an empty array, which callers must not confuse with a profile, since
// openProfile takes empty to mean sRGB.
QByteArray save(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size))
        return {};
    QByteArray bytes(qsizetype(size), '\0');
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    // The engine stamps the time the profile was made: a fixed one makes
    // the same profile the same bytes at every call.
    constexpr int DateOffset = 24, DateFields = 6;
    // The ICC header keeps the date in bytes 24 to 35 as six 16-bit numbers, high byte first, so a
    // month of 1 is stored as 0 and 1. The size check in the loop keeps the writes inside a
    // profile shorter than 36 bytes.
    const std::uint16_t date[DateFields] = {2026, 1, 1, 0, 0, 0};
    for (int i = 0; i < DateFields && bytes.size() >= DateOffset + 2 * DateFields; ++i) {
        bytes[DateOffset + 2 * i] = char(date[i] >> 8);
        bytes[DateOffset + 2 * i + 1] = char(date[i] & 0xFF);
    }
    return bytes;
}

// Has to run before save, which serialises whatever tags the profile holds at that moment. The
// engine keeps its own copy of the text, so it is freed here.
void describe(cmsHPROFILE profile, const QString& description) {
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description.toLatin1().constData());
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
}

// Takes over the curve: the new profile holds its own copies, and the curve is freed here on
// success and failure alike. All three channels point to the same curve, so it must be freed once
// only.
QByteArray rgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve,
                      const QString& description) {
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    if (!profile)
        return {};
    describe(profile.get(), description);
    return save(profile.get());
}

// Empty bytes stand for sRGB, which is how an untagged picture is read and an untagged chart is
// made. Bytes that littleCMS cannot open give null.
Profile openProfile(const QByteArray& icc) {
    if (icc.isEmpty())
        return Profile(cmsCreate_sRGBProfile());
    return Profile(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
}

// libjpeg's failures end the call through a jump instead of the process.
struct JpegError {
    // Must stay the first member: libjpeg knows only the address of the manager, and jpegFail
    // casts that address back to the whole JpegError to find the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Libjpeg requires that this handler never returns. The jump lands at the setjmp of the running
// function, which then sees 1 instead of 0 and takes its clean-up branch.
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

void jpegQuiet(j_common_ptr, int) {}

// The rows are bytes of the raster, prepared by the caller so that nothing
// with a destructor lives across the jump.
bool compressJpeg(FILE* file, const ColourCharts::Raster& raster, const QByteArray& icc,
                  std::vector<JSAMPLE>& row) {
    // Zeroed so that the destroy call in the failure branch finds no memory manager to release if
    // the create call itself is what failed.
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    // Set before the first libjpeg call that can fail, because a jump needs a valid target. Both
    // this branch and the normal end destroy the compressor.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(raster.width);
    info.image_height = JDIMENSION(raster.height);
    info.input_components = raster.channels;
    // Must be known before jpeg_set_defaults, which chooses the file's colour space and its
    // component settings from it.
    info.in_color_space = raster.channels == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info); // CMYK gets the Adobe marker
    jpeg_set_quality(&info, 100, TRUE);
    // Gives every component full resolution. The defaults for RGB input would halve the chroma in
    // both directions and mix neighbouring patches at their borders. This has to follow
    // jpeg_set_defaults, which would overwrite it.
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    // The profile's markers may only be written between the start of compression and the first
    // scanline.
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    for (int y = 0; y < raster.height; ++y) {
        // The caller sizes the row to width times channels and admits only 8-bit rasters, so the
        // narrowing loses nothing. CMYK goes out as held, which agrees with the Adobe marker.
        const std::uint16_t* in = raster.pixel(0, y);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE(in[i]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

struct JpegRead {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Set when a CMYK file carries the Adobe marker, meaning that its samples are already stored
    // with 255 for no ink.
    bool inverted = false;
    // Allocated by libjpeg with malloc and filled only by a header-only call; whoever made that
    // call must release it with free.
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
};

// Reads the header and profile with headerOnly, else every row into bytes
// (resized by the caller from a first header-only call).
bool decompressJpeg(FILE* file, bool headerOnly, JpegRead& read, std::vector<JSAMPLE>& bytes) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    // Libjpeg drops APP2 markers unless told to keep them before the header is read. A large
    // profile is split over several of them, and jpeg_read_icc_profile joins the pieces.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    // Four-component files stay CMYK: libjpeg can turn YCCK into CMYK but not into RGB. Other
    // files are asked for as RGB.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    read.width = int(info.image_width);
    read.height = int(info.image_height);
    read.channels = cmyk ? 4 : 3;
    read.inverted = cmyk && info.saw_Adobe_marker;
    if (headerOnly) {
        if (!jpeg_read_icc_profile(&info, &read.icc, &read.iccSize))
            read.icc = nullptr;
        // Decompression was never started, so there is nothing to finish and destroying the object
        // is enough.
        jpeg_destroy_decompress(&info);
        return true;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        // Libjpeg advances output_scanline as it delivers rows, so it gives both the row's place
        // in the buffer and the end of the loop. The buffer must already hold width * height *
        // channels bytes.
        JSAMPROW rows[1] = {bytes.data() + size_t(info.output_scanline) * read.width * read.channels};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool compressPng(FILE* file, const ColourCharts::Raster& raster, const QByteArray& icc,
                 std::vector<png_byte>& row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The chained test sends a failure of either allocation into one branch, where destroying
    // accepts a null structure.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Every later libpng error returns here. The row buffer belongs to the caller, so no
    // destructor is skipped by the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(raster.width), png_uint_32(raster.height), raster.bits,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // Has to be set before png_write_info, which writes the chunks that precede the pixels.
    if (!icc.isEmpty())
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(icc.constData()), png_uint_32(icc.size()));
    png_write_info(png, info);
    const size_t samples = size_t(raster.width) * 3;
    for (int y = 0; y < raster.height; ++y) {
        const std::uint16_t* in = raster.pixel(0, y);
        for (size_t i = 0; i < samples; ++i) {
            // PNG stores 16-bit samples with the high byte first: 0x1234 becomes 0x12, 0x34. The
            // row must hold two bytes per sample in that case.
            if (raster.bits == 8) {
                row[i] = png_byte(in[i]);
            } else {
                row[2 * i] = png_byte(in[i] >> 8);
                row[2 * i + 1] = png_byte(in[i] & 0xff);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct PngRead {
    int width = 0;
    int height = 0;
    int bits = 8;
    QByteArray icc;
};

// Reads every row as RGB (grey and palettes expanded, alpha dropped) into
// rows of the caller's bytes, sized once the header is known.
bool decompressPng(FILE* file, PngRead& read, std::vector<png_byte>& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    // The profile pointer leads into memory owned by the info structure, so the bytes are copied
    // before that structure is destroyed.
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize))
        read.icc = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileSize));
    // These requests must come before png_read_update_info; the depth and stride read after it
    // then describe the converted rows. Depths below 8 are expanded to 8, so read.bits ends as 8
    // or 16.
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    read.width = int(png_get_image_width(png, info));
    read.height = int(png_get_image_height(png, info));
    read.bits = png_get_bit_depth(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    // Resized here because the size depends on the header. The vector lives in the caller, so a
    // later jump still leaves it to be released normally.
    bytes.resize(stride * size_t(read.height));
    for (int y = 0; y < read.height; ++y)
        png_read_row(png, bytes.data() + size_t(y) * stride, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Works in two passes, since the row buffer has to be sized outside the function that can jump.
// The first reads the header alone; the second opens the file afresh so that decoding starts at
// its beginning.
ColourCharts::Raster readJpeg(const QString& path) {
    JpegRead read;
    std::vector<JSAMPLE> bytes;
    {
        const File file = openFile(path, "rb");
        if (!file || !decompressJpeg(file.get(), true, read, bytes))
            return {};
        // The header pass also fetched the profile, which the pixels do not need.
        std::free(read.icc);
    }
    bytes.resize(size_t(read.width) * read.height * read.channels);
    const File file = openFile(path, "rb");
    if (!file || !decompressJpeg(file.get(), false, read, bytes))
        return {};
    ColourCharts::Raster raster{read.width, read.height, read.channels, 8, {}};
    raster.samples.reserve(bytes.size());
    // CMYK is held as Adobe stores it, 255 no ink.
    const bool invert = read.channels == 4 && !read.inverted;
    for (const JSAMPLE v : bytes)
        raster.samples.push_back(invert ? std::uint16_t(255 - v) : std::uint16_t(v));
    return raster;
}

// A header-only read is enough. The bytes are copied into the array before libjpeg's buffer is
// freed.
QByteArray jpegProfile(const QString& path) {
    JpegRead read;
    std::vector<JSAMPLE> bytes;
    const File file = openFile(path, "rb");
    if (!file || !decompressJpeg(file.get(), true, read, bytes) || !read.icc)
        return {};
    QByteArray icc(reinterpret_cast<const char*>(read.icc), qsizetype(read.iccSize));
    std::free(read.icc);
    return icc;
}

// The profile pointer may be null when only pixels are wanted. It is written only after the whole
// picture has decoded, so on failure the caller's array keeps its value.
ColourCharts::Raster readPng(const QString& path, QByteArray* icc) {
    PngRead read;
    std::vector<png_byte> bytes;
    const File file = openFile(path, "rb");
    if (!file || !decompressPng(file.get(), read, bytes))
        return {};
    if (icc)
        *icc = read.icc;
    ColourCharts::Raster raster{read.width, read.height, 3, read.bits, {}};
    const size_t samples = size_t(read.width) * read.height * 3;
    raster.samples.resize(samples);
    // Joins the two bytes of a 16-bit sample, high byte first, whatever the machine's own order:
    // 0x12 and 0x34 give 0x1234.
    for (size_t i = 0; i < samples; ++i)
        raster.samples[i] = read.bits == 8 ? bytes[i] : std::uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return raster;
}

Tiff openTiff(const QString& path, const char* mode) {
    return Tiff(TIFFOpen(QFile::encodeName(path).constData(), mode));
}

ColourCharts::Raster readTiff(const QString& path) {
    const Tiff tiff = openTiff(path, "r");
    if (!tiff)
        return {};
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 8, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    const int channels = photometric == PHOTOMETRIC_SEPARATED ? 4 : 3;
    // Accepts only 8 or 16 bits, interleaved samples, and RGB or separated colour with at least
    // the expected number of channels. Anything else gives an empty raster, which labsAt reports
    // as no colours.
    if ((bits != 8 && bits != 16) || spp < channels || planar != PLANARCONFIG_CONTIG ||
        (photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_SEPARATED))
        return {};
    ColourCharts::Raster raster{int(width), int(height), channels, bits, {}};
    raster.samples.resize(size_t(width) * height * channels);
    std::vector<std::uint8_t> row(size_t(TIFFScanlineSize(tiff.get())));
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff.get(), row.data(), y, 0) < 0)
            return {};
        // Libtiff delivers 16-bit samples in the machine's byte order, so the row can be read as
        // numbers directly, unlike the PNG rows.
        const auto* wideRow = reinterpret_cast<const std::uint16_t*>(row.data());
        for (std::uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // Steps by the file's samples per pixel, not by the channels kept, so extra
                // samples such as alpha are passed over: with four samples in an RGB file, green
                // of pixel 2 is at 2 * 4 + 1 = 9.
                const size_t at = size_t(x) * spp + c;
                const std::uint16_t v = bits == 8 ? row[at] : wideRow[at];
                // TIFF CMYK is 0 for no ink; held as Adobe stores it.
                raster.samples[(size_t(y) * width + x) * channels + c] =
                    channels == 4 ? std::uint16_t((bits == 8 ? 255 : 65535) - v) : v;
            }
        }
    }
    return raster;
}

// The data pointer belongs to the open TIFF, so the array must take its copy before the handle
// closes at the return.
QByteArray tiffProfile(const QString& path) {
    const Tiff tiff = openTiff(path, "r");
    std::uint32_t size = 0;
    void* data = nullptr;
    if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &size, &data) || !data)
        return {};
    return QByteArray(static_cast<const char*>(data), qsizetype(size));
}

// Ignores case and folds the long spellings into the short ones, so "A.TIFF" gives "tif". Only
// write chooses by the name; reading goes by content.
QString suffixOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpeg")   ? QStringLiteral("jpg")
           : suffix == QLatin1String("tiff") ? QStringLiteral("tif")
                                             : suffix;
}

// The file's format from its first bytes.
QString formatOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(4);
    if (head.startsWith("\xff\xd8"))
        return QStringLiteral("jpg");
    if (head.startsWith("\x89PNG"))
        return QStringLiteral("png");
    // The two letters give the byte order of a TIFF, little-endian or big-endian. Only these two
    // bytes are checked here.
    if (head.startsWith("II") || head.startsWith("MM"))
        return QStringLiteral("tif");
    return {};
}

} // namespace

std::vector<std::array<std::uint8_t, 3>> ColourCharts::srgbPatches() {
    // The 24 fixed patches come first, so their indices hold however many random ones follow. The
    // order decides each patch's place in the chart and its index in the lists of Lab colours.
    std::vector<Rgb8> patches = {
        // Primaries, secondaries, orange and violet, strong but inside a press's gamut.
        {210, 45, 45},
        {60, 160, 70},
        {50, 70, 190},
        {60, 170, 195},
        {190, 60, 150},
        {230, 205, 50},
        {235, 140, 40},
        {120, 70, 165},
        // Skin tones, light to dark.
        {255, 224, 196},
        {241, 194, 167},
        {224, 172, 138},
        {198, 134, 103},
        {160, 105, 75},
        {141, 85, 60},
        {110, 68, 50},
        {80, 51, 38},
        // Neutrals, black to white.
        {0, 0, 0},
        {36, 36, 36},
        {73, 73, 73},
        {109, 109, 109},
        {146, 146, 146},
        {182, 182, 182},
        {219, 219, 219},
        {255, 255, 255}};
    // Random colours, the same on every run.
    std::uint32_t state = 20240611u;
    auto next = [&state] {
        // A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits. The
        // top byte is used because the low bits of such a sequence repeat after short periods.
        // Changing a constant changes every random patch.
        state = state * 1664525u + 1013904223u;
        return std::uint8_t(state >> 24);
    };
    while (patches.size() < size_t(Patches)) {
        // Separate declarators are evaluated from left to right, so red, green and blue always
        // take the draws in that order.
        const std::uint8_t r = next(), g = next(), b = next();
        patches.push_back({r, g, b});
    }
    return patches;
}

// Gives the reference colours by laying the patches out as a picture one pixel high and measuring
// it with labsAt. Radius 0 reads exactly one pixel per patch, and the empty profile means sRGB.
std::vector<ColourCharts::Lab> ColourCharts::srgbPatchLabs() {
    Raster raster{Patches, 1, 3, 8, {}};
    for (const Rgb8& patch : srgbPatches())
        raster.samples.insert(raster.samples.end(), patch.begin(), patch.end());
    QList<QPoint> points;
    for (int i = 0; i < Patches; ++i)
        points.append(QPoint(i, 0));
    return labsAt(raster, {}, points, 0);
}

QSize ColourCharts::chartSize(int patchSide) { return QSize(Columns * patchSide, Rows * patchSide); }

// Patches run along the rows first. With a side of 10, patch number Columns starts the second row
// and has its centre at (5, 15).
QPoint ColourCharts::patchCentre(int index, int patchSide) {
    return QPoint((index % Columns) * patchSide + patchSide / 2,
                  (index / Columns) * patchSide + patchSide / 2);
}

QList<QPoint> ColourCharts::patchCentres(int patchSide) {
    QList<QPoint> centres;
    for (int i = 0; i < Patches; ++i)
        centres.append(patchCentre(i, patchSide));
    return centres;
}

QString ColourCharts::description(Space space) {
    switch (space) {
    case Space::Srgb: return QStringLiteral("sRGB IEC61966-2.1");
    case Space::AdobeRgb: return QStringLiteral("Adobe RGB (1998)");
    case Space::DisplayP3: return QStringLiteral("Display P3");
    case Space::ProPhoto: return QStringLiteral("ProPhoto RGB");
    }
    return {};
}

QByteArray ColourCharts::profile(Space space) {
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsCIExyY d50{0.3457, 0.3585, 1.0};
    // IEC 61966-2.1: linear below 0.04045, else ((v + 0.055) / 1.055) ^ 2.4.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    switch (space) {
    case Space::Srgb: {
        // The built-in profile brings its own description, which is replaced so that it matches
        // what description returns for this space.
        const Profile srgb(cmsCreate_sRGBProfile());
        describe(srgb.get(), description(space));
        return save(srgb.get());
    }
    // The gamma is the exact fraction 563 / 256 = 2.19921875, not a rounded 2.2.
    case Space::AdobeRgb:
        return rgbProfile(d65, {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}},
                          cmsBuildGamma(nullptr, 563.0 / 256.0), description(space));
    case Space::DisplayP3:
        return rgbProfile(d65, {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}},
                          cmsBuildParametricToneCurve(nullptr, 4, srgbCurve), description(space));
    case Space::ProPhoto:
        return rgbProfile(d50, {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}},
                          cmsBuildGamma(nullptr, 1.8), description(space));
    }
    return {};
}

// The first profile found wins, so the CMYK values of a chart depend on what the machine has
// installed. Tests should compare colours measured through the profile, not fixed ink values.
QString ColourCharts::cmykProfilePath() {
    for (const char* path : {"/usr/share/color/icc/colord/SWOP_TR003_coated_3.icc",
                             "/usr/share/color/icc/colord/SWOP_TR005_coated_5.icc",
                             "/usr/share/color/icc/ghostscript/default_cmyk.icc"}) {
        if (QFileInfo::exists(QLatin1String(path)))
            return QLatin1String(path);
    }
    return {};
}

// Gives an empty array when no profile is installed. Callers have to check for that, as
// ChartViews::write does, because chart would take empty bytes for sRGB and make an RGB picture.
QByteArray ColourCharts::cmykProfile() {
    QFile file(cmykProfilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes 16 to 19 of an ICC header name the colour space, padded with spaces to four letters. Fewer
// than 20 bytes cannot hold them and give an empty result.
QByteArray ColourCharts::spaceOf(const QByteArray& icc) {
    return icc.size() < 20 ? QByteArray() : icc.mid(16, 4);
}

ColourCharts::Raster ColourCharts::chart(const QByteArray& icc, int patchSide, int bits) {
    const bool cmyk = spaceOf(icc) == "CMYK";
    // A CMYK chart has 8 bits whatever depth was asked for, so callers should read the depth from
    // the raster.
    Raster raster{Columns * patchSide, Rows * patchSide, cmyk ? 4 : 3, cmyk ? 8 : bits, {}};
    const std::vector<Rgb8> patches = srgbPatches();
    std::vector<std::uint16_t> values(patches.size() * size_t(raster.channels));
    const Profile from(cmsCreate_sRGBProfile());
    const Profile to = openProfile(icc);
    if (!to)
        return {};
    // The reversed CMYK layout counts down from no ink at 65535, which is the convention a Raster
    // uses, so no inversion is needed afterwards.
    const cmsUInt32Number format = cmyk ? TYPE_CMYK_16_REV : TYPE_RGB_16;
    const Transform transform(cmsCreateTransform(from.get(), TYPE_RGB_8, to.get(), format,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE));
    if (!transform)
        return {};
    // Each patch is converted once, always to 16 bits, and the pixels are filled from the results.
    // The patches are packed arrays of three bytes, which is just the layout TYPE_RGB_8 describes.
    cmsDoTransform(transform.get(), patches.data(), values.data(), cmsUInt32Number(patches.size()));
    // Rounds to the nearest 8-bit value, since 65535 = 255 * 257: 32768 gives 32896 / 257 = 128,
    // and 65535 gives 255. The sum is done in int, so adding 128 cannot overflow.
    if (raster.bits == 8) {
        for (std::uint16_t& v : values)
            v = std::uint16_t((v + 128) / 257);
    }
    raster.samples.resize(size_t(raster.width) * raster.height * raster.channels);
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            // Whole-number division finds the patch under a pixel: with a side of 10, pixel (25,
            // 10) lies in row 1, column 2, which is patch Columns + 2.
            const size_t patch = size_t(y / patchSide) * Columns + size_t(x / patchSide);
            for (int c = 0; c < raster.channels; ++c)
                raster.samples[(size_t(y) * raster.width + x) * raster.channels + c] =
                    values[patch * raster.channels + c];
        }
    }
    return raster;
}

bool ColourCharts::writeJpeg(const QString& path, const Raster& raster, const QByteArray& icc) {
    // Refused before the file is opened, so a 16-bit raster leaves an existing file at that path
    // untouched.
    if (raster.bits != 8)
        return false;
    std::vector<JSAMPLE> row(size_t(raster.width) * raster.channels);
    const File file = openFile(path, "wb");
    return file && compressJpeg(file.get(), raster, icc, row);
}

bool ColourCharts::writePng(const QString& path, const Raster& raster, const QByteArray& icc) {
    // PNG has no CMYK colour type, so only three channels can be stored.
    if (raster.channels != 3)
        return false;
    // One or two bytes per sample, so a 16-bit pixel takes 6 bytes. Allocated here to stay outside
    // the function that libpng can jump out of.
    std::vector<png_byte> row(size_t(raster.width) * 3 * (raster.bits / 8));
    const File file = openFile(path, "wb");
    return file && compressPng(file.get(), raster, icc, row);
}

bool ColourCharts::writeTiff(const QString& path, const Raster& raster, const QByteArray& icc) {
    // The directory that makes the file readable is written when this handle closes, so the file
    // is complete only after the function has returned.
    const Tiff tiff = openTiff(path, "w");
    if (!tiff)
        return false;
    TIFF* t = tiff.get();
    const bool cmyk = raster.channels == 4;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(raster.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(raster.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(raster.bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(raster.channels));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB);
    if (cmyk)
        TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::uint32_t(16));
    if (!icc.isEmpty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE, std::uint32_t(icc.size()), icc.constData());
    const size_t samples = size_t(raster.width) * raster.channels;
    std::vector<std::uint16_t> wideRow(samples);
    std::vector<std::uint8_t> row(samples);
    const int full = raster.bits == 8 ? 255 : 65535;
    for (int y = 0; y < raster.height; ++y) {
        const std::uint16_t* in = raster.pixel(0, y);
        for (size_t i = 0; i < samples; ++i) {
            // TIFF counts ink upwards from 0, so CMYK is turned over on the way out: 255 for no
            // ink becomes 0. The same subtraction in readTiff restores it.
            const std::uint16_t v = cmyk ? std::uint16_t(full - in[i]) : in[i];
            wideRow[i] = v;
            row[i] = std::uint8_t(v);
        }
        // Both rows are filled, and the one whose sample size matches the declared bits is passed
        // on. The 16-bit values stay in the machine's order, which libtiff expects.
        void* data = raster.bits == 8 ? static_cast<void*>(row.data()) : static_cast<void*>(wideRow.data());
        if (TIFFWriteScanline(t, data, std::uint32_t(y), 0) < 0)
            return false;
    }
    return true;
}

// The name alone picks the format, and an unknown suffix gives false without creating a file.
bool ColourCharts::write(const QString& path, const Raster& raster, const QByteArray& icc) {
    const QString suffix = suffixOf(path);
    if (suffix == QLatin1String("jpg"))
        return writeJpeg(path, raster, icc);
    if (suffix == QLatin1String("png"))
        return writePng(path, raster, icc);
    if (suffix == QLatin1String("tif"))
        return writeTiff(path, raster, icc);
    return false;
}

QByteArray ColourCharts::embeddedProfile(const QString& path) {
    const QString format = formatOf(path);
    if (format == QLatin1String("jpg"))
        return jpegProfile(path);
    if (format == QLatin1String("tif"))
        return tiffProfile(path);
    QByteArray icc;
    // Decodes the whole picture to reach the profile, so a PNG with damaged pixels gives an empty
    // array even if its profile is intact.
    if (format == QLatin1String("png"))
        readPng(path, &icc);
    return icc;
}

ColourCharts::Raster ColourCharts::read(const QString& path) {
    const QString format = formatOf(path);
    if (format == QLatin1String("jpg"))
        return readJpeg(path);
    if (format == QLatin1String("png"))
        return readPng(path, nullptr);
    if (format == QLatin1String("tif"))
        return readTiff(path);
    return {};
}

// Opens the file separately for the pixels and for the profile. An RGB picture without a profile
// is read as sRGB; a CMYK one without a profile gives an empty list, because sRGB does not fit its
// four channels.
std::vector<ColourCharts::Lab> ColourCharts::labsAt(const QString& path, const QList<QPoint>& points,
                                                    int radius) {
    const Raster raster = read(path);
    if (raster.samples.empty())
        return {};
    return labsAt(raster, embeddedProfile(path), points, radius);
}

std::vector<ColourCharts::Lab> ColourCharts::labsAt(const Raster& raster, const QByteArray& icc,
                                                    const QList<QPoint>& points, int radius) {
    const Profile from = openProfile(icc);
    const Profile lab(cmsCreateLab4Profile(nullptr));
    if (!from || !lab)
        return {};
    const bool cmyk = raster.channels == 4;
    // The profile must suit the number of channels: the transform's input layout is chosen from
    // the raster, and a mismatch ends in an empty list.
    if (cmsGetColorSpace(from.get()) != (cmyk ? cmsSigCmykData : cmsSigRgbData))
        return {};
    // Float in, as littleCMS takes it: RGB from 0 to 1, CMYK ink from 0 to 100.
    const Transform transform(cmsCreateTransform(from.get(), cmyk ? TYPE_CMYK_DBL : TYPE_RGB_DBL, lab.get(),
                                                 TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                 cmsFLAGS_NOOPTIMIZE));
    if (!transform)
        return {};
    const double full = raster.bits == 8 ? 255.0 : 65535.0;
    std::vector<Lab> labs;
    for (const QPoint& point : points) {
        std::array<double, 4> sum{};
        int count = 0;
        // The square has 2 * radius + 1 pixels to a side and is clipped at the picture's edges:
        // radius 1 averages 9 pixels inside the picture and 4 at a corner.
        for (int y = point.y() - radius; y <= point.y() + radius; ++y) {
            for (int x = point.x() - radius; x <= point.x() + radius; ++x) {
                if (x < 0 || y < 0 || x >= raster.width || y >= raster.height)
                    continue;
                for (int c = 0; c < raster.channels; ++c)
                    sum[size_t(c)] += raster.pixel(x, y)[c];
                ++count;
            }
        }
        // A point with no pixel in reach empties the whole result instead of being skipped, so a
        // list that is returned always matches the points index by index.
        if (count == 0)
            return {};
        // Scales the mean to what the transform takes. For 8-bit CMYK a mean of 51 is a fifth of
        // full, so the ink is 100 * (1 - 0.2) = 80 percent; for RGB the same mean is 0.2. The
        // fourth entry stays 0 and unread for RGB.
        std::array<double, 4> mean{};
        for (int c = 0; c < raster.channels; ++c)
            mean[size_t(c)] =
                cmyk ? 100.0 * (1.0 - sum[size_t(c)] / count / full) : sum[size_t(c)] / count / full;
        cmsCIELab out{};
        cmsDoTransform(transform.get(), mean.data(), &out, 1);
        labs.push_back({out.L, out.a, out.b});
    }
    return labs;
}

// The plain distance in Lab, as in CIE 1976: differences of 2, 3 and 6 give 7.
double ColourCharts::deltaE(const Lab& x, const Lab& y) {
    return std::hypot(x.L - y.L, x.a - y.a, x.b - y.b);
}
