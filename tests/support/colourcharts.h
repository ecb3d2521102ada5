#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Colour test charts: ICC profiles made by littleCMS, chart pictures written
// with those profiles embedded (JPEG, PNG, TIFF), and the colours a file shows
// when read through the profile it carries. Files are read here with libjpeg,
// libpng and libtiff directly, never through the program's own decoder.
//
// A chart is 48 square patches in 8 columns and 6 rows: primaries and
// secondaries, skin tones, neutrals and random colours, given as sRGB bytes
// and converted into the space of the file's profile.
class ColourCharts final {
public:
    enum class Space { Srgb, AdobeRgb, DisplayP3, ProPhoto };

    struct Lab {
        double L = 0;
        double a = 0;
        double b = 0;
    };

    // Interleaved samples, 3 (RGB) or 4 (CMYK) a pixel, each 8 or 16 bits
    // wide (held in 16 bits either way). CMYK samples are as Adobe stores
    // them in a JPEG: 255 is no ink.
    struct Raster {
        int width = 0;
        int height = 0;
        int channels = 3;
        int bits = 8;
        std::vector<std::uint16_t> samples;

        const std::uint16_t* pixel(int x, int y) const {
            return &samples[(size_t(y) * width + x) * channels];
        }
    };

    static constexpr int Columns = 8;
    static constexpr int Rows = 6;
    static constexpr int Patches = Columns * Rows;

    // The chart's colours, row by row, as sRGB bytes.
    static std::vector<std::array<std::uint8_t, 3>> srgbPatches();
    // Their colours as Lab (D50, relative colorimetric).
    static std::vector<Lab> srgbPatchLabs();
    static QSize chartSize(int patchSide);
    // The centre pixel of patch index (row by row).
    static QPoint patchCentre(int index, int patchSide);
    static QList<QPoint> patchCentres(int patchSide);

    // The profile of a standard RGB space, with its description set
    // ("sRGB IEC61966-2.1", "Adobe RGB (1998)", "Display P3", "ProPhoto RGB"),
    // the same bytes at every call.
    static QByteArray profile(Space space);
    static QString description(Space space);
    // A coated (SWOP) CMYK printing profile from the system's profile
    // packages; empty when none is installed.
    static QString cmykProfilePath();
    static QByteArray cmykProfile();
    // The colour space signature of a profile's header ("RGB ", "CMYK").
    static QByteArray spaceOf(const QByteArray& icc);

    // The chart in the colours of icc (sRGB when empty): RGB of that many
    // bits for an RGB profile, inverted 8-bit CMYK for a CMYK one.
    static Raster chart(const QByteArray& icc, int patchSide, int bits = 8);

    // Each writes the raster with icc embedded (none when empty); false when
    // the library refused. JPEG: 8-bit RGB at quality 100 without chroma
    // subsampling, or CMYK with the Adobe marker. PNG and TIFF: RGB of 8 or
    // 16 bits.
    static bool writeJpeg(const QString& path, const Raster& raster, const QByteArray& icc);
    static bool writePng(const QString& path, const Raster& raster, const QByteArray& icc);
    static bool writeTiff(const QString& path, const Raster& raster, const QByteArray& icc);
    // Writes by the path's suffix (jpg, png, tif).
    static bool write(const QString& path, const Raster& raster, const QByteArray& icc);

    // The profile a file carries (JPEG APP2, PNG iCCP, TIFF tag), empty when
    // none or unreadable.
    static QByteArray embeddedProfile(const QString& path);
    // The file's samples as stored; an empty raster when it cannot be read.
    static Raster read(const QString& path);
    // The colours at the points, each the mean of the square of pixels
    // within radius of it, read through the file's own profile (sRGB when it
    // carries none) into Lab (D50, relative colorimetric). Empty when the file
    // or its profile cannot be read.
    static std::vector<Lab> labsAt(const QString& path, const QList<QPoint>& points, int radius = 1);
    // The same for a raster in the colours of icc (sRGB when empty).
    static std::vector<Lab> labsAt(const Raster& raster, const QByteArray& icc, const QList<QPoint>& points,
                                   int radius = 1);
    // CIE 1976 colour difference.
    static double deltaE(const Lab& x, const Lab& y);
};
