#include "viewdecoder/colour/colourconversion.h"

#include <QHash>
#include <QMutex>

#include <lcms2.h>

namespace {
cmsUInt32Number formatOf(ColourConversion::Input input) {
    switch (input) {
    case ColourConversion::Input::Rgb16: return TYPE_RGB_16;
    // The first of three samples, the other two skipped as extras.
    case ColourConversion::Input::Grey16InRgb16:
        return COLORSPACE_SH(PT_GRAY) | EXTRA_SH(2) | CHANNELS_SH(1) | BYTES_SH(2);
    case ColourConversion::Input::Cmyk16: return TYPE_CMYK_16;
    case ColourConversion::Input::Cmyk8Inverted: return TYPE_CMYK_8_REV;
    }
    return TYPE_RGB_16;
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
        transform = cmsCreateTransform(source, formatOf(input), target, TYPE_RGB_16,
                                       INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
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
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), in, rgb, cmsUInt32Number(width));
    if (!m_roundToBytes)
        return;
    // To the nearest byte times 257.
    for (std::size_t i = 0; i < std::size_t(width) * 3; ++i)
        rgb[i] = std::uint16_t(((rgb[i] * 255u + 32767u) / 65535u) * 257u);
}
