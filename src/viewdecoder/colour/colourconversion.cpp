#include "viewdecoder/colour/colourconversion.h"

#include <QHash>
#include <QMutex>

#include <lcms2.h>

#include <vector>

namespace {
cmsUInt32Number formatOf(ColourConversion::Input input, bool bytes) {
    const cmsUInt32Number size = bytes ? 1 : 2;
    switch (input) {
    case ColourConversion::Input::Rgb16: return COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3) | BYTES_SH(size);
    // The first of three samples, the other two skipped as extras.
    case ColourConversion::Input::Grey16InRgb16:
        return COLORSPACE_SH(PT_GRAY) | EXTRA_SH(2) | CHANNELS_SH(1) | BYTES_SH(size);
    case ColourConversion::Input::Cmyk16: return COLORSPACE_SH(PT_CMYK) | CHANNELS_SH(4) | BYTES_SH(size);
    case ColourConversion::Input::Cmyk8Inverted: return TYPE_CMYK_8_REV;
    }
    return TYPE_RGB_16;
}

// Samples of the input kind a pixel.
std::size_t samplesOf(ColourConversion::Input input) {
    return input == ColourConversion::Input::Cmyk16 || input == ColourConversion::Input::Cmyk8Inverted ? 4
                                                                                                       : 3;
}

cmsHPROFILE open(const ColourProfile& profile) {
    if (profile.isNull())
        return cmsCreate_sRGBProfile();
    const QByteArray icc = profile.icc();
    return cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
}
} // namespace

std::expected<std::shared_ptr<const ColourConversion>, QString>
ColourConversion::make(const ColourProfile& from, const ColourProfile& to, Input input, bool roundToBytes) {
    // The views of a print share a few conversions; a CMYK one takes tens
    // of milliseconds to build.
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const ColourConversion>> built;
    const QByteArray key = from.icc() + '\0' + to.icc() + char('0' + int(input)) + char('0' + roundToBytes);
    {
        const QMutexLocker lock(&mutex);
        if (auto found = built.value(key))
            return found;
    }
    auto conversion = build(from, to, input, roundToBytes);
    if (!conversion || key.size() > CachedKeyBytes)
        return conversion;
    const QMutexLocker lock(&mutex);
    if (built.size() >= KnownConversions)
        built.clear();
    built.insert(key, *conversion);
    return conversion;
}

std::expected<std::shared_ptr<const ColourConversion>, QString>
ColourConversion::build(const ColourProfile& from, const ColourProfile& to, Input input, bool roundToBytes) {
    cmsHPROFILE source = open(from);
    cmsHPROFILE target = open(to);
    cmsHTRANSFORM transform = nullptr;
    if (source && target)
        // No cache: the transform is shared by the threads of one view's rows.
        transform = cmsCreateTransform(source, formatOf(input, roundToBytes), target,
                                       roundToBytes ? TYPE_RGB_8 : TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOCACHE);
    if (source)
        cmsCloseProfile(source);
    if (target)
        cmsCloseProfile(target);
    if (!transform)
        return std::unexpected(
            tr("the colours of %1 cannot be converted to %2").arg(from.description(), to.description()));
    return std::shared_ptr<const ColourConversion>(new ColourConversion(transform, input, roundToBytes));
}

ColourConversion::ColourConversion(void* transform, Input input, bool roundToBytes)
    : m_transform(transform)
    , m_input(input)
    , m_roundToBytes(roundToBytes) {}

ColourConversion::~ColourConversion() { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform)); }

void ColourConversion::convert(const void* in, std::uint16_t* rgb, int width) const {
    if (width <= 0)
        return;
    auto* transform = static_cast<cmsHTRANSFORM>(m_transform);
    if (!m_roundToBytes) {
        cmsDoTransform(transform, in, rgb, cmsUInt32Number(width));
        return;
    }
    // 8-bit samples through the engine's 8-bit path, several times faster
    // than its 16-bit one, then widened as every 8-bit sample is.
    thread_local std::vector<std::uint8_t> bytesIn, bytesOut;
    const std::size_t pixels = std::size_t(width);
    const auto* source = static_cast<const std::uint8_t*>(in);
    if (m_input != Input::Cmyk8Inverted) {
        const std::size_t count = pixels * samplesOf(m_input);
        bytesIn.resize(count);
        const auto* quanta = static_cast<const std::uint16_t*>(in);
        for (std::size_t i = 0; i < count; ++i)
            bytesIn[i] = std::uint8_t((quanta[i] + 128u) / 257u);
        source = bytesIn.data();
    }
    bytesOut.resize(pixels * 3);
    convertBytes(source, bytesOut.data(), width);
    for (std::size_t i = 0; i < pixels * 3; ++i)
        rgb[i] = std::uint16_t(bytesOut[i] * 257u);
}

void ColourConversion::convertBytes(const std::uint8_t* in, std::uint8_t* rgb, int width) const {
    if (width > 0)
        cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), in, rgb, cmsUInt32Number(width));
}
