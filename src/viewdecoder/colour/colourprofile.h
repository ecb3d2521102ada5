#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <expected>
#include <memory>

// An ICC colour profile as a value: its bytes and what was read from them
// once, so that it can be compared, copied and handed between threads
// freely. A null profile stands for "untagged", which views and prints take
// as sRGB. Conversions open their own handles from the bytes.
class ColourProfile {
    Q_DECLARE_TR_FUNCTIONS(ColourProfile)
public:
    enum class Space { Rgb, Cmyk, Grey, Other };

    // A point of the CIE 1931 xy chromaticity diagram.
    struct Chromaticity {
        double x = 0;
        double y = 0;
    };
    // An RGB space of a white point, three primaries and a pure power tone curve.
    struct MatrixSpace {
        Chromaticity white, red, green, blue;
        double gamma = 1;
        const char* description = "";
    };

    ColourProfile() = default;

    // Profiles the colour engine makes carry a fixed creation date, so that
    // each is the same bytes at every call, in every run and on every machine.
    // The standard sRGB (IEC 61966-2.1) profile.
    static ColourProfile srgb();
    // Adobe RGB (1998) from its published definition, made once.
    static ColourProfile adobeRgb();
    // A matrix profile of that space; null when the engine cannot make it.
    static ColourProfile made(const MatrixSpace& space);
    // The profile in the bytes, or why they are not one the engine can use.
    static std::expected<ColourProfile, QString> fromIcc(const QByteArray& icc);

    bool isNull() const { return !m_data; }
    Space space() const;
    // True for the sRGB profile itself and any profile whose colours are
    // sRGB's (an editor's own copy of it), and for the null profile.
    bool isSrgb() const;
    QByteArray icc() const;
    // The profile's own description ("Adobe RGB (1998)"), or "sRGB".
    QString description() const;
    // Same colours: the same bytes, or both sRGB.
    bool sameAs(const ColourProfile& other) const;

private:
    static constexpr int KnownProfiles = 64;
    static constexpr qsizetype CachedBytes = qsizetype(1) << 20; // a larger profile is read anew each time
    static std::expected<ColourProfile, QString> read(const QByteArray& icc);

    struct Data;
    std::shared_ptr<const Data> m_data;
};
