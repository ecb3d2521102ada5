#pragma once

#include "support/colourcharts.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <algorithm>
#include <vector>

// Chart views in the profiles the colour tests go through, and the colours a
// Qt image shows, measured as ColourCharts measures files.
namespace ChartViews {

enum class Profile { None, Srgb, AdobeRgb, DisplayP3, ProPhoto, Cmyk };

struct View {
    const char* name; // its suffix tells the format
    Profile profile;
    int bits;
};

// A view of every profile, in each format, 8 and 16 bits.
inline const std::vector<View>& views() {
    static const std::vector<View> all{
        {"adobe.jpg", Profile::AdobeRgb, 8},     {"p3.png", Profile::DisplayP3, 8},
        {"prophoto.tif", Profile::ProPhoto, 16}, {"adobe16.png", Profile::AdobeRgb, 16},
        {"cmyk.jpg", Profile::Cmyk, 8},          {"srgb.tif", Profile::Srgb, 8},
        {"untagged.png", Profile::None, 8},
    };
    return all;
}

// The profile's bytes; empty for none.
inline QByteArray icc(Profile profile) {
    switch (profile) {
    case Profile::None: return {};
    case Profile::Srgb: return ColourCharts::profile(ColourCharts::Space::Srgb);
    case Profile::AdobeRgb: return ColourCharts::profile(ColourCharts::Space::AdobeRgb);
    case Profile::DisplayP3: return ColourCharts::profile(ColourCharts::Space::DisplayP3);
    case Profile::ProPhoto: return ColourCharts::profile(ColourCharts::Space::ProPhoto);
    case Profile::Cmyk: return ColourCharts::cmykProfile();
    }
    return {};
}

// The raster turned left for right.
inline ColourCharts::Raster mirrored(ColourCharts::Raster raster) {
    const auto channels = std::size_t(raster.channels);
    for (int y = 0; y < raster.height; ++y) {
        auto* row = &raster.samples[std::size_t(y) * std::size_t(raster.width) * channels];
        for (int x = 0; x < raster.width / 2; ++x)
            std::swap_ranges(row + std::size_t(x) * channels, row + std::size_t(x + 1) * channels,
                             row + std::size_t(raster.width - 1 - x) * channels);
    }
    return raster;
}

// Writes the chart in the view's colours with its profile embedded, turned
// left for right when asked, so that one view can be told from another.
inline bool write(const QString& path, const View& view, int patchSide, bool turned = false) {
    const QByteArray profile = icc(view.profile);
    if (view.profile != Profile::None && profile.isEmpty())
        return false;
    const ColourCharts::Raster chart = ColourCharts::chart(profile, patchSide, view.bits);
    return ColourCharts::write(path, turned ? mirrored(chart) : chart, profile);
}

// True when the view's own colours are an RGB space other than sRGB.
inline bool ownRgb(const View& view) {
    return view.profile != Profile::None && view.profile != Profile::Srgb && view.profile != Profile::Cmyk;
}

// The Lab colours at the points, each the mean of the square within radius,
// read through the image's QColorSpace (sRGB when it has none).
inline std::vector<ColourCharts::Lab> labsOf(const QImage& image, const QList<QPoint>& points,
                                             int radius = 1) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    ColourCharts::Raster raster{rgb.width(), rgb.height(), 3, 8, {}};
    raster.samples.reserve(std::size_t(rgb.width()) * std::size_t(rgb.height()) * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* line = rgb.constScanLine(y);
        raster.samples.insert(raster.samples.end(), line, line + std::size_t(rgb.width()) * 3);
    }
    const QColorSpace space = image.colorSpace();
    const bool own = space.isValid() && space != QColorSpace::SRgb;
    return ColourCharts::labsAt(raster, own ? space.iccProfile() : QByteArray(), points, radius);
}

// The largest difference between two lists of colours; a large value when
// their lengths differ or either is empty.
inline double largestDeltaE(const std::vector<ColourCharts::Lab>& x,
                            const std::vector<ColourCharts::Lab>& y) {
    if (x.empty() || x.size() != y.size())
        return 1000.0;
    double largest = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
        largest = std::max(largest, ColourCharts::deltaE(x[i], y[i]));
    return largest;
}

// The patch centres of a chart of patchSide pixels, in a picture of that
// chart scaled to size.
inline QList<QPoint> centresIn(QSize size, int patchSide) {
    const QSize chart = ColourCharts::chartSize(patchSide);
    QList<QPoint> points;
    for (const QPoint& centre : ColourCharts::patchCentres(patchSide))
        points << QPoint(centre.x() * size.width() / chart.width(),
                         centre.y() * size.height() / chart.height());
    return points;
}

} // namespace ChartViews
