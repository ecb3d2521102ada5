#include "viewdecoder/colour/colourprofile.h"

#include <QHash>
#include <QMutex>

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {
// Bytes of a profile the engine made, or empty. The engine stamps the time
// of making in the header (twelve bytes at 24: year, month, day, hours,
// minutes, seconds); a fixed one keeps the same profile the same bytes. The
// profile ID stays zero ("not computed"), so nothing else depends on it.
QByteArray bytesOfMade(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size < 128)
        return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    constexpr qsizetype DateOffset = 24;
    constexpr std::uint16_t MadeOn[6] = {2026, 1, 1, 0, 0, 0};
    for (qsizetype i = 0; i < 6; ++i) {
        bytes[DateOffset + 2 * i] = char(MadeOn[i] >> 8);
        bytes[DateOffset + 2 * i + 1] = char(MadeOn[i] & 0xFF);
    }
    return bytes;
}

QString descriptionOf(cmsHPROFILE profile) {
    char text[256] = {};
    if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text) == 0)
        return {};
    return QString::fromLatin1(text).trimmed();
}

// Transforms that are evaluated a few times only: the engine's optimisation
// (a precalculated table, tens of milliseconds for a CMYK profile) would cost
// more than it saves.
constexpr cmsUInt32Number Unoptimised = cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE;

struct Handle {
    cmsHPROFILE profile;
    explicit Handle(cmsHPROFILE p)
        : profile(p) {}
    ~Handle() {
        if (profile)
            cmsCloseProfile(profile);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// An RGB profile whose colours are sRGB's: a grid of colours through it and
// back out of sRGB comes back within two 8-bit steps, as editors' copies of
// sRGB do at the edges of its gamut.
bool hasSrgbColours(cmsHPROFILE profile) {
    const Handle srgb(cmsCreate_sRGBProfile());
    cmsHTRANSFORM transform = cmsCreateTransform(profile, TYPE_RGB_16, srgb.profile, TYPE_RGB_16,
                                                 INTENT_RELATIVE_COLORIMETRIC, Unoptimised);
    if (!transform)
        return false;
    constexpr int Steps = 6;
    std::array<std::uint16_t, Steps * Steps * Steps * 3> in{}, out{};
    std::size_t i = 0;
    for (int r = 0; r < Steps; ++r)
        for (int g = 0; g < Steps; ++g)
            for (int b = 0; b < Steps; ++b) {
                in[i++] = std::uint16_t(r * 65535 / (Steps - 1));
                in[i++] = std::uint16_t(g * 65535 / (Steps - 1));
                in[i++] = std::uint16_t(b * 65535 / (Steps - 1));
            }
    cmsDoTransform(transform, in.data(), out.data(), Steps * Steps * Steps);
    cmsDeleteTransform(transform);
    constexpr int Tolerance = 2 * 257;
    return std::equal(in.begin(), in.end(), out.begin(), [](std::uint16_t a, std::uint16_t b) {
        return std::abs(int(a) - int(b)) <= Tolerance;
    });
}

ColourProfile::Space spaceOf(cmsHPROFILE profile) {
    switch (cmsGetColorSpace(profile)) {
    case cmsSigRgbData: return ColourProfile::Space::Rgb;
    case cmsSigCmykData: return ColourProfile::Space::Cmyk;
    case cmsSigGrayData: return ColourProfile::Space::Grey;
    default: return ColourProfile::Space::Other;
    }
}

std::uint32_t bigEndian(const QByteArray& bytes, qsizetype at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

// What is wrong with the profile's frame: its size, signature and tag table,
// every tag inside the profile. The engine reads tags only when asked, so a
// damaged one would otherwise show only in some conversions.
QString frameProblem(const QByteArray& icc) {
    constexpr qsizetype Header = 128, TagEntry = 12;
    if (icc.size() < Header + 4)
        return ColourProfile::tr("the colour profile is cut short");
    const std::uint64_t declared = bigEndian(icc, 0);
    if (declared > std::uint64_t(icc.size()) || declared < std::uint64_t(Header + 4))
        return ColourProfile::tr("the colour profile is cut short");
    if (icc.mid(36, 4) != "acsp")
        return ColourProfile::tr("it is not a colour profile");
    const std::uint64_t tags = bigEndian(icc, Header);
    if (Header + 4 + tags * TagEntry > declared)
        return ColourProfile::tr("the colour profile's tag table runs past its end");
    for (std::uint64_t i = 0; i < tags; ++i) {
        const qsizetype entry = qsizetype(Header + 4 + i * TagEntry);
        const std::uint64_t offset = bigEndian(icc, entry + 4), size = bigEndian(icc, entry + 8);
        if (offset < std::uint64_t(Header + 4) || offset + size > declared)
            return ColourProfile::tr("a tag of the colour profile lies outside it");
    }
    return {};
}

// The engine reports damaged profiles through its error handler, which by
// default says nothing; the caller's reason is enough.
void quietErrors(cmsContext, cmsUInt32Number, const char*) {}
} // namespace

struct ColourProfile::Data {
    QByteArray icc;
    Space space = Space::Other;
    bool srgb = false;
    QString description;
};

ColourProfile ColourProfile::srgb() {
    static const ColourProfile standard = [] {
        const Handle handle(cmsCreate_sRGBProfile());
        ColourProfile profile;
        auto data = std::make_shared<Data>();
        data->icc = bytesOfMade(handle.profile);
        data->space = Space::Rgb;
        data->srgb = true;
        data->description = QStringLiteral("sRGB");
        profile.m_data = std::move(data);
        return profile;
    }();
    return standard;
}

ColourProfile ColourProfile::adobeRgb() {
    // Adobe RGB (1998) Color Image Encoding, version 2005-05: D65 white and
    // a gamma of 2 51/256.
    static const ColourProfile adobe =
        made({{0.3127, 0.3290}, {0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}, 563.0 / 256.0, "Adobe RGB (1998)"});
    return adobe;
}

ColourProfile ColourProfile::made(const MatrixSpace& space) {
    const auto xyY = [](Chromaticity c) { return cmsCIExyY{c.x, c.y, 1.0}; };
    const cmsCIExyY white = xyY(space.white);
    const cmsCIExyYTRIPLE primaries = {xyY(space.red), xyY(space.green), xyY(space.blue)};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, space.gamma);
    if (!curve)
        return {};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const Handle handle(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    if (!handle.profile)
        return {};
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", space.description);
    cmsWriteTag(handle.profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    auto profile = fromIcc(bytesOfMade(handle.profile));
    return profile ? *profile : ColourProfile();
}

std::expected<ColourProfile, QString> ColourProfile::fromIcc(const QByteArray& icc) {
    // The views of a print share a few profiles, each read many times over
    // (header, print, thumbnails); reading one costs milliseconds.
    static QMutex mutex;
    static QHash<QByteArray, std::expected<ColourProfile, QString>> known;
    {
        const QMutexLocker lock(&mutex);
        const auto found = known.constFind(icc);
        if (found != known.constEnd())
            return *found;
    }
    auto profile = read(icc);
    if (icc.size() > CachedBytes)
        return profile;
    const QMutexLocker lock(&mutex);
    if (known.size() >= KnownProfiles)
        known.clear();
    known.insert(icc, profile);
    return profile;
}

std::expected<ColourProfile, QString> ColourProfile::read(const QByteArray& icc) {
    static const bool quiet = (cmsSetLogErrorHandler(&quietErrors), true);
    (void)quiet;
    if (const QString problem = frameProblem(icc); !problem.isEmpty())
        return std::unexpected(problem);
    const Handle handle(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (!handle.profile)
        return std::unexpected(tr("the colour profile is damaged"));
    auto data = std::make_shared<Data>();
    data->icc = icc;
    data->space = spaceOf(handle.profile);
    data->description = descriptionOf(handle.profile);
    // A profile is usable when the engine can turn its colours into sRGB.
    const Handle srgb(cmsCreate_sRGBProfile());
    const cmsUInt32Number input = data->space == Space::Rgb    ? TYPE_RGB_16
                                  : data->space == Space::Cmyk ? TYPE_CMYK_16
                                  : data->space == Space::Grey ? TYPE_GRAY_16
                                                               : 0;
    cmsHTRANSFORM probe = input ? cmsCreateTransform(handle.profile, input, srgb.profile, TYPE_RGB_16,
                                                     INTENT_RELATIVE_COLORIMETRIC, Unoptimised)
                                : nullptr;
    if (!probe)
        return std::unexpected(tr("the colour profile cannot be used"));
    cmsDeleteTransform(probe);
    data->srgb = data->space == Space::Rgb && hasSrgbColours(handle.profile);
    if (data->description.isEmpty())
        data->description = data->srgb ? QStringLiteral("sRGB") : tr("unnamed profile");
    ColourProfile profile;
    profile.m_data = std::move(data);
    return profile;
}

ColourProfile::Space ColourProfile::space() const { return m_data ? m_data->space : Space::Rgb; }

bool ColourProfile::isSrgb() const { return !m_data || m_data->srgb; }

QByteArray ColourProfile::icc() const { return m_data ? m_data->icc : srgb().icc(); }

QString ColourProfile::description() const { return m_data ? m_data->description : QStringLiteral("sRGB"); }

bool ColourProfile::sameAs(const ColourProfile& other) const {
    if (isSrgb() && other.isSrgb())
        return true;
    return m_data && other.m_data && (m_data == other.m_data || m_data->icc == other.m_data->icc);
}
