#include "viewdecoder/jpeg/jpegviewsource.h"

#include "viewdecoder/exifcolourspace.h"
#include "viewdecoder/exiforientation.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <vector>

#include <jpeglib.h>
// jpeglib.h must come first: jerror.h uses its types.
#include <jerror.h>

namespace {
// Warnings of files every viewer shows whole.
bool isHarmless(int code) {
    return code == JWRN_EXTRANEOUS_DATA || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC ||
           code == JWRN_JFIF_MAJOR || code == JWRN_NOT_SEQUENTIAL;
}

// Errors of valid files of a kind this build of the library does not decode.
bool isUnsupportedKind(int code) {
    return code == JERR_BAD_PRECISION || code == JERR_SOF_UNSUPPORTED || code == JERR_NOT_COMPILED;
}

// The end of the file met while the last row of blocks of a one-scan file
// is decoded: its data are complete and only the end marker is missing.
// (The arithmetic decoder reads no further ahead than it needs: there the
// end of the file means lost data.)
bool isMissingEndOnly(j_common_ptr common) {
    if (!common->is_decompressor || common->err->msg_code != JWRN_JPEG_EOF)
        return false;
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->arith_code || jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(info)) ||
        info->output_height == 0)
        return false;
    const unsigned int lastRows = unsigned(info->max_v_samp_factor * info->min_DCT_scaled_size);
    return info->output_scanline + lastRows >= info->output_height;
}
} // namespace

// Everything the library touches across its error jump lives here, off the stack.
struct JpegViewSource::State {
    struct Errors {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
        char text[JMSG_LENGTH_MAX] = {};
        bool tooManyScans = false;
        bool unsupported = false;
        bool decoding = false;
        bool finishing = false;
    };

    jpeg_decompress_struct info{};
    Errors errors{};
    jpeg_progress_mgr progress{};
    std::FILE* file = nullptr;
    bool created = false;
    std::vector<JSAMPLE> samples;
    std::vector<std::uint16_t> rgb;

    ~State() {
        if (created)
            jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }

    static Errors& errorsOf(j_common_ptr common) { return *reinterpret_cast<Errors*>(common->err); }

    [[noreturn]] static void fail(j_common_ptr common) {
        Errors& errors = errorsOf(common);
        (*common->err->format_message)(common, errors.text);
        errors.unsupported = isUnsupportedKind(common->err->msg_code);
        std::longjmp(errors.jump, 1);
    }

    static void message(j_common_ptr common, int level) {
        Errors& errors = errorsOf(common);
        // Trace messages, harmless warnings, and what follows the last row.
        if (level >= 0 || errors.finishing || isHarmless(common->err->msg_code) ||
            (errors.decoding && isMissingEndOnly(common)))
            return;
        fail(common);
    }

    static void monitor(j_common_ptr common) {
        if (!common->is_decompressor)
            return;
        const auto* info = reinterpret_cast<j_decompress_ptr>(common);
        if (info->input_scan_number > MaximumScans) {
            errorsOf(common).tooManyScans = true;
            std::longjmp(errorsOf(common).jump, 1);
        }
    }
};

JpegViewSource::JpegViewSource(const QString& path)
    : m_path(path)
    , m_state(std::make_unique<State>()) {}

JpegViewSource::~JpegViewSource() = default;

bool JpegViewSource::open(QString& reason) {
    State& state = *m_state;
    state.file = std::fopen(QFile::encodeName(m_path).constData(), "rb");
    if (!state.file) {
        reason = tr("it cannot be opened");
        return false;
    }
    state.info.err = jpeg_std_error(&state.errors.manager);
    state.errors.manager.error_exit = &State::fail;
    state.errors.manager.emit_message = &State::message;
    if (setjmp(state.errors.jump)) {
        reason = failure();
        return false;
    }
    jpeg_create_decompress(&state.info);
    state.created = true;
    state.progress.progress_monitor = &State::monitor;
    state.info.progress = &state.progress;
    jpeg_stdio_src(&state.info, state.file);
    jpeg_save_markers(&state.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&state.info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&state.info, TRUE);
    switch (state.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        state.info.out_color_space = JCS_GRAYSCALE;
        m_info.colours = Colours::Grey;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        state.info.out_color_space = JCS_CMYK;
        m_info.colours = Colours::Cmyk;
        break;
    default: state.info.out_color_space = JCS_RGB; break;
    }
    readProfile();
    m_info.declaredSize = QSize(int(state.info.image_width), int(state.info.image_height));
    readExif();
    jpeg_calc_output_dimensions(&state.info);
    updateInfo();
    return true;
}

QString JpegViewSource::failure() const {
    const State::Errors& errors = m_state->errors;
    if (errors.tooManyScans)
        return tr("it has more than %1 progressive scans, more than a picture needs").arg(MaximumScans);
    const QString words = QString::fromLocal8Bit(errors.text);
    if (errors.unsupported)
        return tr("it is a kind of JPEG the decoder cannot read: %1").arg(words);
    return tr("it is damaged or truncated: %1").arg(words);
}

void JpegViewSource::readExif() {
    for (jpeg_saved_marker_ptr marker = m_state->info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
            std::equal(marker->data, marker->data + 6, "Exif\0\0")) {
            m_info.orientation = ExifOrientation::read(marker->data, marker->data_length);
            m_info.exifAdobeRgb =
                ExifColourSpace::read(marker->data, marker->data_length) == ExifColourSpace::Named::AdobeRgb;
            return;
        }
    }
}

void JpegViewSource::readProfile() {
    JOCTET* bytes = nullptr;
    unsigned int size = 0;
    // The profile may be split over several markers; the library joins them
    // and gives nothing when a part is missing.
    if (jpeg_read_icc_profile(&m_state->info, &bytes, &size) && bytes) {
        m_info.iccProfile = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
        std::free(bytes);
    }
}

void JpegViewSource::updateInfo() {
    jpeg_decompress_struct& info = m_state->info;
    m_info.size = QSize(int(info.output_width), int(info.output_height));
    const std::uint64_t width = info.output_width;
    // Rows of samples, of our 16-bit rows, and the library's context rows.
    std::uint64_t bytes = width * 4 + width * 6 + width * 4 * 64 + (std::uint64_t(1) << 20);
    if (jpeg_has_multiple_scans(&info)) {
        // A progressive file is held whole as coefficients until its last scan.
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& component = info.comp_info[c];
            bytes += std::uint64_t(component.width_in_blocks + 1) * (component.height_in_blocks + 1) *
                     DCTSIZE2 * sizeof(JCOEF);
        }
    }
    m_info.workingBytes = bytes;
}

void JpegViewSource::reduceTo(QSize atLeast) {
    jpeg_decompress_struct& info = m_state->info;
    // The smallest of the scales the library decodes fastest (an eighth, a
    // quarter, a half) that still covers the size asked for; at one eighth
    // the library mixes up chroma sampled twice as high as wide.
    const bool tallChroma = info.max_v_samp_factor > info.max_h_samp_factor;
    for (unsigned int eighths = tallChroma ? 2 : 1; eighths <= 8; eighths *= 2) {
        info.scale_num = eighths;
        info.scale_denom = 8;
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= atLeast.width() && int(info.output_height) >= atLeast.height())
            break;
    }
    if (info.scale_num < info.scale_denom) {
        // A picture made smaller is averaged down further: the fast transform
        // and plain upsampling cost it nothing visible.
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }
    updateInfo();
}

bool JpegViewSource::decode(const RowHandler& row, QString& reason) {
    State& state = *m_state;
    if (setjmp(state.errors.jump)) {
        reason = failure();
        return false;
    }
    jpeg_start_decompress(&state.info);
    state.errors.decoding = true;
    const std::size_t width = state.info.output_width;
    const int components = state.info.output_components;
    state.samples.resize(width * std::size_t(components));
    state.rgb.resize(width * 3);
    const bool cmyk = state.info.out_color_space == JCS_CMYK;
    while (state.info.output_scanline < state.info.output_height) {
        const int y = int(state.info.output_scanline);
        JSAMPROW rows[1] = {state.samples.data()};
        jpeg_read_scanlines(&state.info, rows, 1);
        const JSAMPLE* in = state.samples.data();
        std::uint16_t* out = state.rgb.data();
        if (components == 1) {
            for (std::size_t x = 0; x < width; ++x, out += 3)
                out[0] = out[1] = out[2] = std::uint16_t(in[x] * 257u);
        } else if (cmyk && m_cmykConversion) {
            m_cmykConversion->convert(in, out, int(width));
        } else if (cmyk) {
            // As the image library had it: the samples are stored inverted
            // (Adobe), and red is (1 - C)(1 - K) of the inverted inks.
            for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
                const unsigned int k = in[3] * 257u;
                for (int c = 0; c < 3; ++c)
                    out[c] = std::uint16_t((std::uint64_t(in[c] * 257u) * k + 32767) / 65535);
            }
        } else {
            for (std::size_t x = 0; x < width * 3; ++x)
                out[x] = std::uint16_t(in[x] * 257u);
        }
        row(y, state.rgb.data());
    }
    state.errors.finishing = true;
    jpeg_finish_decompress(&state.info);
    return true;
}
