/*
 * Turns a PNG file into rows of 16-bit RGB samples, handed to a callback from top to bottom. open
 * reads what precedes the image data, fills m_info and sets up the conversions; decode then
 * consumes the pixels, so it needs an open that succeeded. Both work on State, which owns the
 * file, the libpng structures and the buffers. A libpng error goes through State::fail, which
 * keeps the message and jumps back to the setjmp point set last.
 */
#include "viewdecoder/png/pngviewsource.h"

#include "viewdecoder/exifcolourspace.h"
#include "viewdecoder/exiforientation.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

// What the decoder needs across its error jump, kept off the stack.
struct PngViewSource::State {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    QByteArray error;
    std::vector<png_byte> rows; // one row, or the whole picture when interlaced
    std::vector<png_bytep> pointers;
    std::vector<std::uint16_t> rgb;
    bool sixteenBits = false;
    bool interlaced = false;

    ~State() {
        // libpng accepts a null png here, so this also serves a State whose open failed early or
        // never ran.
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }

    // libpng requires that an error handler never return. The message is copied before the jump,
    // for the setjmp branch to report.
    [[noreturn]] static void fail(png_structp png, png_const_charp message) {
        auto* state = static_cast<State*>(png_get_error_ptr(png));
        state->error = message;
        png_longjmp(png, 1);
    }

    // Replaces libpng's default handler, which prints to stderr; a warning does not stop the read.
    static void warn(png_structp, png_const_charp) {}
};

PngViewSource::PngViewSource(const QString& path)
    : m_path(path)
    , m_state(std::make_unique<State>()) {}

PngViewSource::~PngViewSource() = default;

bool PngViewSource::open(QString& reason) {
    State& state = *m_state;
    state.file = std::fopen(QFile::encodeName(m_path).constData(), "rb");
    if (!state.file) {
        reason = tr("it cannot be opened");
        return false;
    }
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, &State::fail, &State::warn);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    if (!state.png || !state.info) {
        reason = tr("there is not enough memory to open it");
        return false;
    }
    if (setjmp(png_jmpbuf(state.png))) {
        reason = tr("it is damaged or truncated: %1").arg(QString::fromLatin1(state.error));
        return false;
    }
    png_init_io(state.png, state.file);
    png_read_info(state.png, state.info);
    const png_uint_32 width = png_get_image_width(state.png, state.info);
    const png_uint_32 height = png_get_image_height(state.png, state.info);
    m_info.declaredSize = m_info.size = QSize(int(width), int(height));
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    // The block stays libpng's property and is only read here.
    if (png_get_eXIf_1(state.png, state.info, &exifSize, &exif) != 0 && exif) {
        m_info.orientation = ExifOrientation::read(exif, exifSize);
        m_info.exifAdobeRgb = ExifColourSpace::read(exif, exifSize) == ExifColourSpace::Named::AdobeRgb;
    }

    readProfile();

    // Every kind of PNG becomes RGB of 8 or 16 bits; alpha is dropped, as the
    // print has always dropped it.
    const int depth = png_get_bit_depth(state.png, state.info);
    const int type = png_get_color_type(state.png, state.info);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(state.png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(state.png);
    // Expanding a palette turns its tRNS chunk into alpha as well.
    if ((type & PNG_COLOR_MASK_ALPHA) ||
        (type == PNG_COLOR_TYPE_PALETTE && png_get_valid(state.png, state.info, PNG_INFO_tRNS)))
        png_set_strip_alpha(state.png);
    if (!(type & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(state.png);
    // No conversion set here changes 16-bit samples to 8, so the file's own depth decides how
    // decode reads a row.
    state.sixteenBits = depth == 16;
    m_info.eightBits = !state.sixteenBits;
    // A grey file is reported as Grey although its rows arrive as three equal samples.
    m_info.colours = (type & PNG_COLOR_MASK_COLOR) ? Colours::Rgb : Colours::Grey;
    // PNG stores 16-bit samples high byte first; swapping them here lets decode copy rows
    // unchanged.
    if (state.sixteenBits && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_swap(state.png);
    state.interlaced = png_set_interlace_handling(state.png) > 1;
    // Must follow all the conversions above: from here on png_get_rowbytes gives the size of a
    // converted row, which the estimate below and the buffers in decode rely on.
    png_read_update_info(state.png, state.info);
    const std::uint64_t rowBytes = png_get_rowbytes(state.png, state.info);
    // For 1000 x 500 at 8 bits: 3000 bytes for a row, 6000 for the 16-bit row and 1 MiB on top,
    // 1057576 in all; interlaced, the 3000 becomes 1500000.
    m_info.workingBytes = rowBytes * (state.interlaced ? height : 1) + std::uint64_t(width) * 6 + (1u << 20);
    return true;
}

void PngViewSource::readProfile() {
    State& state = *m_state;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 size = 0;
    // The profile belongs to the info structure, so its bytes are copied.
    if (png_get_iCCP(state.png, state.info, &name, &compression, &profile, &size) != 0 && profile)
        m_info.iccProfile = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(size));
}

bool PngViewSource::decode(const RowHandler& row, QString& reason) {
    State& state = *m_state;
    const int width = m_info.size.width(), height = m_info.size.height();
    const std::size_t rowBytes = png_get_rowbytes(state.png, state.info);
    state.rows.resize(rowBytes * std::size_t(state.interlaced ? height : 1));
    state.rgb.resize(std::size_t(width) * 3);
    // The jump point set in open ended with that call, so a new one is needed before any pixel is
    // read.
    if (setjmp(png_jmpbuf(state.png))) {
        reason = tr("it is damaged or truncated: %1").arg(QString::fromLatin1(state.error));
        return false;
    }
    // Each row goes out in the same buffer, so the handler must use or copy it before it returns.
    const auto deliver = [&state, width, &row](int y, const png_byte* bytes) {
        std::uint16_t* out = state.rgb.data();
        if (state.sixteenBits) {
            std::memcpy(out, bytes, std::size_t(width) * 6);
        } else {
            // Multiplying by 257 spreads 0..255 over the full 16 bits: 128 becomes 32896 and 255
            // becomes 65535.
            for (std::size_t i = 0; i < std::size_t(width) * 3; ++i)
                out[i] = std::uint16_t(bytes[i] * 257u);
        }
        row(y, out);
    };
    if (state.interlaced) {
        state.pointers.resize(std::size_t(height));
        for (int y = 0; y < height; ++y)
            state.pointers[std::size_t(y)] = state.rows.data() + rowBytes * std::size_t(y);
        // Runs all the passes before a row is delivered, so a damaged interlaced file hands out
        // none.
        png_read_image(state.png, state.pointers.data());
        for (int y = 0; y < height; ++y)
            deliver(y, state.pointers[std::size_t(y)]);
    } else {
        // Here rows go out as they are read: when damage comes later, the handler has already had
        // the rows before it.
        for (int y = 0; y < height; ++y) {
            png_read_row(state.png, state.rows.data(), nullptr);
            deliver(y, state.rows.data());
        }
    }
    // What follows the image data is not needed: a missing or damaged end
    // after complete rows leaves the picture whole.
    if (setjmp(png_jmpbuf(state.png)))
        return true;
    png_read_end(state.png, nullptr);
    return true;
}
