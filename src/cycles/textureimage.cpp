/*
 * Loads an image file into 8-bit RGB rows and samples them for the tracer. Loading opens the
 * reader chosen by the file's first bytes, checks the embedded profile, decodes to bytes, spreads
 * grey over three channels and converts the result to sRGB; CMYK files branch off to the view
 * decoder before any samples are read. A failure on the way leaves the pixel vector empty, and
 * that emptiness is what lookup tests before it shows magenta. Lookup wraps the coordinates,
 * fetches one or four texels and decodes the sRGB curve last.
 */
#include "cycles/textureimage.h"

#include "cycles/scene/shader_nodes.h"
#include "cycles/util/colorspace.h"

#include "viewdecoder/colour/colourconversion.h"
#include "viewdecoder/colour/colourprofile.h"
#include "viewdecoder/viewdecoder.h"

#include <OpenImageIO/imageio.h>

#include <QByteArray>
#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>

namespace ccl {

namespace {
constexpr float3 MissingColor{1.0f, 0.0f, 1.0f};

// sRGB decoding at 4096 steps with linear interpolation between them: far below 8-bit
// quantisation, and a table lookup instead of a pow per channel and sample.
struct SrgbTable {
    // The array holds one entry more than there are steps, so that the last interval also has an
    // upper end to interpolate towards.
    static constexpr int Steps = 4096;
    std::array<float, Steps + 1> values;
    SrgbTable() {
        for (int i = 0; i <= Steps; ++i)
            values[i] = color_srgb_to_linear(static_cast<float>(i) / Steps);
    }
    // Clamps to 0..1 first. For 0.5, x is 2048 and the entry is returned as it is; for 1.0, x is
    // 4096, the index is held at 4095 and f becomes 1, which yields the last entry without reading
    // past the array.
    float decode(float c) const {
        const float x = std::clamp(c, 0.0f, 1.0f) * Steps;
        const int i = std::min(static_cast<int>(x), Steps - 1);
        const float f = x - static_cast<float>(i);
        return values[i] + (values[i + 1] - values[i]) * f;
    }
};

// The table is built on the first call; C++ makes that initialisation thread-safe, so render
// threads may race to it.
const SrgbTable& srgbTable() {
    static const SrgbTable table;
    return table;
}

// Brings any texel index into 0..size - 1; size must be positive, since the remainder is taken by
// it.
int wrapIndex(int i, int size, int extension) {
    switch (extension) {
    case EXTENSION_EXTEND:
    case EXTENSION_CLIP: return std::clamp(i, 0, size - 1);
    case EXTENSION_MIRROR: {
        // One period is the picture followed by its reflection. With size 4, index 4 gives 3,
        // index 5 gives 2, and -1 becomes 7 and then 0, so the edge texel appears twice in a row.
        const int period = 2 * size;
        int m = i % period;
        if (m < 0)
            m += period;
        return m < size ? m : period - 1 - m;
    }
    default: {
        // The remainder keeps the sign of i in C++, so negatives are shifted up: with size 4, -1
        // gives 3.
        const int m = i % size;
        return m < 0 ? m + size : m;
    }
    }
}
} // namespace

namespace {
// The reader of the format the file's first bytes tell (JPEG, PNG or TIFF,
// as the view decoder tells them), so that no reader is tried on it by its
// content; null for any other file.
std::unique_ptr<OIIO::ImageInput> openBySignature(const std::string& filename) {
    std::ifstream file(filename, std::ios::binary);
    char head[8] = {};
    file.read(head, sizeof head);
    // Only the bytes really read are passed on, so the zero padding of a shorter file is not taken
    // for content.
    const std::optional<ViewDecoder::Format> found =
        ViewDecoder::formatOf(QByteArray(head, static_cast<qsizetype>(file.gcount())));
    if (!found)
        return nullptr;
    const char* format = *found == ViewDecoder::Format::Jpeg  ? "jpeg"
                         : *found == ViewDecoder::Format::Png ? "png"
                                                              : "tiff";
    auto input = OIIO::ImageInput::create(format);
    OIIO::ImageSpec spec;
    if (!input || !input->open(filename, spec))
        return nullptr;
    return input;
}

QString quoted(const std::string& filename) { return '"' + QString::fromStdString(filename) + '"'; }

// The profile the file embeds; null when it has none or one that cannot be used.
ColourProfile embeddedProfile(const OIIO::ImageSpec& spec, const std::string& filename) {
    const OIIO::ParamValue* icc = spec.find_attribute("ICCProfile");
    if (!icc || icc->type().basetype != OIIO::TypeDesc::UINT8)
        return {};
    // The attribute is an array of bytes, so the size of its type is the length of the profile.
    const QByteArray bytes(static_cast<const char*>(icc->data()), static_cast<qsizetype>(icc->type().size()));
    auto profile = ColourProfile::fromIcc(bytes);
    if (profile)
        return *profile;
    qWarning().noquote() << QString("Cycles: the colour profile of image texture %1 is ignored: %2")
                                .arg(quoted(filename), profile.error());
    return {};
}

// The conversion of the texture's rows into sRGB; null when they are sRGB
// already or the profile does not fit their samples.
std::shared_ptr<const ColourConversion> conversionToSrgb(const ColourProfile& profile, int channels,
                                                         const std::string& filename) {
    if (profile.isSrgb())
        return nullptr;
    const bool rgb = channels >= 3 && profile.space() == ColourProfile::Space::Rgb;
    // One or two channels count as grey, the second being alpha; three or more count as RGB.
    const bool grey = channels < 3 && profile.space() == ColourProfile::Space::Grey;
    if (!rgb && !grey) {
        qWarning().noquote() << QString("Cycles: the colour profile of image texture %1 does not fit its "
                                        "samples and is ignored")
                                    .arg(quoted(filename));
        return nullptr;
    }
    using Input = ColourConversion::Input;
    // Grey is declared as lying in RGB triples because load has already spread it over three
    // channels when the conversion runs.
    auto conversion =
        ColourConversion::make(profile, ColourProfile(), rgb ? Input::Rgb16 : Input::Grey16InRgb16, true);
    if (conversion)
        return *conversion;
    qWarning().noquote() << QString("Cycles: the colour profile of image texture %1 is ignored: %2")
                                .arg(quoted(filename), conversion.error());
    return nullptr;
}
} // namespace

// Returns pixels that load hands on as they are, without the profile conversion it applies to
// other files. On failure the image stays empty and so counts as missing.
std::shared_ptr<const TextureImage> TextureImage::loadThroughViewDecoder(const std::string& filename) {
    auto image = std::make_shared<TextureImage>();
    auto decoded = ViewDecoder::readRgb16(QString::fromStdString(filename));
    if (!decoded) {
        qWarning().noquote()
            << QString("Cycles: cannot read image texture %1: %2").arg(quoted(filename), decoded.error());
        return image;
    }
    image->m_width = decoded->width;
    image->m_height = decoded->height;
    image->m_pixels.resize(decoded->rgb.size());
    std::ranges::transform(decoded->rgb, image->m_pixels.begin(), [](std::uint16_t quantum) {
        // Scales 0..65535 to 0..255 with rounding: 128 gives 0, 129 gives 1 and 65535 gives 255.
        // The largest product is about 16.7 million, well within 32 bits.
        return static_cast<std::uint8_t>((quantum * 255u + 32767u) / 65535u);
    });
    return image;
}

std::shared_ptr<const TextureImage> TextureImage::load(const std::string& filename) {
    auto image = std::make_shared<TextureImage>();
    auto input = openBySignature(filename);
    if (!input) {
        qWarning().noquote() << QString("Cycles: cannot read image texture \"%1\": %2")
                                    .arg(QString::fromStdString(filename),
                                         QString::fromStdString(OIIO::geterror()));
        return image;
    }
    const OIIO::ImageSpec& spec = input->spec();
    const ColourProfile profile = embeddedProfile(spec, filename);
    // The reader makes CMYK samples RGB by a plain formula; the view decoder
    // goes through the profile.
    if (profile.space() == ColourProfile::Space::Cmyk)
        return loadThroughViewDecoder(filename);
    // Drops alpha and further channels of a colour image; a grey image with alpha keeps both here
    // and loses the alpha below.
    const int channels = std::min(spec.nchannels, 3);
    if (spec.width <= 0 || spec.height <= 0 || channels <= 0) {
        qWarning().noquote()
            << QString("Cycles: image texture \"%1\" is empty").arg(QString::fromStdString(filename));
        return image;
    }
    // Widened before multiplying, so that the product is not computed in int.
    const auto pixelCount = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height);
    std::vector<std::uint8_t> raw(pixelCount * static_cast<std::size_t>(channels));
    // Reads the first subimage at its top mip level, channels 0 up to but not including the given
    // count, converted to 8 bits whatever the file's depth.
    if (!input->read_image(0, 0, 0, channels, OIIO::TypeDesc::UINT8, raw.data())) {
        qWarning().noquote() << QString("Cycles: cannot decode image texture \"%1\": %2")
                                    .arg(QString::fromStdString(filename),
                                         QString::fromStdString(input->geterror()));
        return image;
    }
    // Set only after decoding has succeeded, so an image that failed keeps zero size and no
    // pixels.
    image->m_width = spec.width;
    image->m_height = spec.height;
    if (channels == 3) {
        image->m_pixels = std::move(raw);
    } else {
        // Grey (or grey and alpha): spread the first channel over red, green and blue.
        image->m_pixels.resize(pixelCount * 3);
        // With two channels, raw bytes 200, 255, 90, 255 become the pixels 200, 200, 200 and 90,
        // 90, 90.
        for (std::size_t i = 0; i < pixelCount; ++i) {
            const std::uint8_t grey = raw[i * static_cast<std::size_t>(channels)];
            image->m_pixels[i * 3] = image->m_pixels[i * 3 + 1] = image->m_pixels[i * 3 + 2] = grey;
        }
    }
    // The texture is what the print looks like to an eye: its colours in sRGB.
    if (const auto conversion = conversionToSrgb(profile, spec.nchannels, filename))
        conversion->convertBytes(image->m_pixels.data(), image->m_pixels.data(),
                                 image->m_width * image->m_height);
    return image;
}

// Does no bounds check: x and y must already have gone through wrapIndex.
float3 TextureImage::texel(int x, int y) const {
    // y counts from the bottom; the file's first row is the top.
    const std::size_t row = static_cast<std::size_t>(m_height - 1 - y);
    // In a picture 4 wide and 3 high, x = 1, y = 0 lies in stored row 2 and starts at byte (2 * 4
    // + 1) * 3 = 27.
    const std::uint8_t* p =
        &m_pixels[(row * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 3];
    return {p[0] * (1.0f / 255.0f), p[1] * (1.0f / 255.0f), p[2] * (1.0f / 255.0f)};
}

float3 TextureImage::lookup(float u, float v, int interpolation, int extension, bool srgb) const {
    // Must come first: a missing image has zero size, which wrapIndex cannot divide by.
    if (is_missing())
        return MissingColor;
    // NaN or infinity would have no defined conversion to a texel index.
    if (!std::isfinite(u) || !std::isfinite(v))
        return {};
    if (extension == EXTENSION_CLIP && (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f))
        return {};
    // Keep the coordinates small before converting to texel indices.
    if (extension == EXTENSION_REPEAT) {
        // Keeps the fraction: 2.25 becomes 0.25 and -0.25 becomes 0.75. Mirror is left out of this
        // step because its fold depends on which repetition the coordinate lies in.
        u -= std::floor(u);
        v -= std::floor(v);
    } else if (extension != EXTENSION_MIRROR) {
        u = std::clamp(u, 0.0f, 1.0f);
        v = std::clamp(v, 0.0f, 1.0f);
    }
    float3 color;
    if (interpolation == INTERPOLATION_CLOSEST) {
        // A coordinate of exactly 1 gives an index equal to the width, one too many; wrapIndex
        // brings it back into range.
        const int x = wrapIndex(static_cast<int>(std::floor(u * m_width)), m_width, extension);
        const int y = wrapIndex(static_cast<int>(std::floor(v * m_height)), m_height, extension);
        color = texel(x, y);
    } else {
        // Texel centres lie at half steps, hence the shift. With width 4, u = 0.5 gives fx = 1.5,
        // so texels 1 and 2 count half each.
        const float fx = u * m_width - 0.5f;
        const float fy = v * m_height - 0.5f;
        // Floor rather than truncation, as fx can be negative: u = 0 gives -0.5, so x0 is -1 with
        // weight 0.5 for its neighbour, and wrapIndex turns -1 into the last column when repeating
        // or the first when extending.
        const float x0f = std::floor(fx);
        const float y0f = std::floor(fy);
        const float tx = fx - x0f;
        const float ty = fy - y0f;
        const int x0 = static_cast<int>(x0f);
        const int y0 = static_cast<int>(y0f);
        const int xa = wrapIndex(x0, m_width, extension);
        const int xb = wrapIndex(x0 + 1, m_width, extension);
        const int ya = wrapIndex(y0, m_height, extension);
        const int yb = wrapIndex(y0 + 1, m_height, extension);
        color = (texel(xa, ya) * (1.0f - tx) + texel(xb, ya) * tx) * (1.0f - ty) +
                (texel(xa, yb) * (1.0f - tx) + texel(xb, yb) * tx) * ty;
    }
    if (srgb) {
        const SrgbTable& table = srgbTable();
        color = {table.decode(color.x), table.decode(color.y), table.decode(color.z)};
    }
    return color;
}

} // namespace ccl
