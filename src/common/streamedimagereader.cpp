/*
 * Picks a decoder by the first bytes of the file, then feeds decoded rows from top to bottom into
 * a RowScaler, whose result is returned. PNG goes through libpng one row at a time, TIFF through
 * libtiff in bands of whole strips or tile rows. Both paths convert pixels to 32-bit words first,
 * so the scaler sees one word per pixel whatever the file stores. Library messages are silenced; a
 * failure shows only in the return value.
 */
#include "common/streamedimagereader.h"

#include "common/rowscaler.h"

#include <QFile>

#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

enum class Kind { Other, Png, Tiff };

Kind kindOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Other;
    // A shorter file gives fewer bytes and simply matches none of the longer signatures. The file
    // name's extension plays no part.
    const QByteArray head = file.read(8);
    if (head == QByteArray("\x89PNG\r\n\x1a\n", 8))
        return Kind::Png;
    // Classic and big TIFF, either byte order.
    const QByteArray mark = head.left(4);
    // The explicit length 4 keeps the zero byte in the comparison; a plain C string would stop at
    // it.
    if (mark == QByteArray("II*\0", 4) || mark == QByteArray("MM\0*", 4) || mark == QByteArray("II+\0", 4) ||
        mark == QByteArray("MM\0+", 4))
        return Kind::Tiff;
    return Kind::Other;
}

void quietPngWarning(png_structp, png_const_charp) {}

// libpng does not allow its error handler to return. The jump lands at the setjmp in readPng.
[[noreturn]] void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Returning 1 tells libtiff that the message is dealt with, so its global handlers stay out of it.
int quietTiffMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// What the PNG decoder needs across its error jump, kept off the stack.
struct PngState {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<RowScaler> scaler;
    std::vector<std::uint32_t> row;

    // Runs on every way out of readPng, including the error jump. png_destroy_read_struct accepts
    // a null png, so a state that was only partly set up is released as well.
    ~PngState() {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

} // namespace

std::optional<QImage> StreamedImageReader::read(const QString& path, QSize target) {
    switch (kindOf(path)) {
    case Kind::Png: return readPng(path, target);
    case Kind::Tiff: return readTiff(path, target);
    case Kind::Other: break;
    }
    return std::nullopt;
}

std::optional<QImage> StreamedImageReader::readPng(const QString& path, QSize target) {
    const auto state = std::make_unique<PngState>();
    state->file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!state->file)
        return QImage();
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &pngError, &quietPngWarning);
    if (!state->png)
        return QImage();
    state->info = png_create_info_struct(state->png);
    if (!state->info)
        return QImage();
    // An error in a libpng call below resumes here with a nonzero value. Locals changed after
    // setjmp would be indeterminate then, so the changing state is reached through the pointer
    // state, which is set earlier and stays constant.
    if (setjmp(png_jmpbuf(state->png)))
        return QImage();
    png_init_io(state->png, state->file);
    png_read_info(state->png, state->info);
    // An interlaced file spreads its pixels over seven passes, so a row read once would not be
    // final and could not go to the scaler.
    if (png_get_interlace_type(state->png, state->info) != PNG_INTERLACE_NONE)
        return std::nullopt;
    const int width = int(png_get_image_width(state->png, state->info));
    const int height = int(png_get_image_height(state->png, state->info));
    // A tRNS chunk counts as alpha because png_set_expand turns it into an alpha channel. This is
    // asked before png_read_update_info, which rewrites the info to describe the converted output.
    const bool alpha = (png_get_color_type(state->png, state->info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                       png_get_valid(state->png, state->info, PNG_INFO_tRNS) != 0;
    // Every kind of PNG becomes 8-bit words of the layout of a QRgb.
    png_set_expand(state->png);
    png_set_strip_16(state->png);
    png_set_gray_to_rgb(state->png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Gives the bytes B, G, R, A, which a little-endian machine reads as 0xAARRGGBB: opaque red is
    // 00 00 FF FF in memory and 0xFFFF0000 as a word. The filler is added only where the picture
    // has no alpha channel.
    png_set_bgr(state->png);
    png_set_filler(state->png, 0xFF, PNG_FILLER_AFTER);
#else
    // Big-endian words need the bytes A, R, G, B, so the filler goes first and a real alpha
    // channel is moved from the end to the front.
    png_set_filler(state->png, 0xFF, PNG_FILLER_BEFORE);
    png_set_swap_alpha(state->png);
#endif
    // Has to follow all the png_set calls and precede the first row, since it puts the conversions
    // into effect.
    png_read_update_info(state->png, state->info);
    state->scaler = std::make_unique<RowScaler>(QSize(width, height), target,
                                                alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // One word per pixel, enough for a converted row; the same buffer serves every row.
    state->row.resize(std::size_t(width));
    for (int y = 0; y < height; ++y) {
        png_read_row(state->png, reinterpret_cast<png_bytep>(state->row.data()), nullptr);
        state->scaler->addRow(state->row.data());
    }
    return state->scaler->result();
}

QImage StreamedImageReader::readTiff(const QString& path, QSize target) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &quietTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &quietTiffMessage, nullptr);
    // Read, not mapped: a mapped file would count its whole size as resident.
    const std::unique_ptr<TIFF, TiffCloser> tiff(
        TIFFOpenExt(QFile::encodeName(path).constData(), "rm", options));
    // libtiff copies the handlers while opening, so the options can go whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return QImage();
    char message[1024] = {};
    TIFFRGBAImage picture{};
    if (!TIFFRGBAImageOK(tiff.get(), message) || !TIFFRGBAImageBegin(&picture, tiff.get(), 0, message))
        return QImage();
    // TIFFRGBAImageBegin sets bottom-left, so this must come after it. With top-left, the first
    // raster row is the upper one, the order in which the scaler is fed.
    picture.req_orientation = ORIENTATION_TOPLEFT;
    const int width = int(picture.width);
    const int height = int(picture.height);
    // Whole strips or rows of tiles at a time, so that none is decoded twice.
    std::uint32_t unit = 0;
    if (TIFFIsTiled(tiff.get()) ? !TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &unit)
                                : !TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &unit))
        unit = 1;
    // A file without rows per strip reports the largest 32-bit value, meaning a single strip; the
    // clamp turns that into the picture's height.
    unit = std::clamp<std::uint32_t>(unit, 1, std::uint32_t(height));
    // The smallest multiple of unit that reaches 64 rows, cut to the height: unit 16 gives 64,
    // unit 50 gives 100, unit 128 stays 128.
    const std::uint32_t band = std::min<std::uint32_t>((64 + unit - 1) / unit * unit, std::uint32_t(height));
    // The library's words hold red in the low byte.
    RowScaler scaler(QSize(width, height), target,
                     picture.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
                     RowScaler::Order::Abgr);
    std::vector<std::uint32_t> raster(std::size_t(width) * band);
    bool ok = true;
    for (int y = 0; ok && y < height; y += int(band)) {
        // The last band may be shorter: height 250 with band 100 reads 100, 100 and 50 rows.
        const auto rows = std::min<std::uint32_t>(band, std::uint32_t(height - y));
        picture.row_offset = y;
        picture.col_offset = 0;
        ok = TIFFRGBAImageGet(&picture, raster.data(), std::uint32_t(width), rows) != 0;
        for (std::uint32_t r = 0; ok && r < rows; ++r)
            scaler.addRow(raster.data() + std::size_t(r) * std::size_t(width));
    }
    TIFFRGBAImageEnd(&picture);
    // One failed band discards the whole picture; rows already scaled are not returned.
    return ok ? scaler.result() : QImage();
}
