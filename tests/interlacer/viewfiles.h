#pragma once

// Writes generated views for the tests: 8-bit PNG files, and views whose
// quanta no byte gives.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace viewfiles {

using Rgb8 = std::array<int, 3>;
using Pattern = std::function<Rgb8(unsigned int x, unsigned int y)>;

inline bool write(const QString& path, unsigned int width, unsigned int height, const Pattern& pattern) {
    QImage image(int(width), int(height), QImage::Format_RGB888);
    for (unsigned int y = 0; y < height; ++y) {
        for (unsigned int x = 0; x < width; ++x) {
            const Rgb8 c = pattern(x, y);
            image.setPixel(int(x), int(y), qRgb(c[0], c[1], c[2]));
        }
    }
    return image.save(path, "PNG");
}

// Distinct per view and varying across the view, so that a wrong view or a
// wrong source pixel shows.
inline Pattern gradient(unsigned int view) {
    return [view](unsigned int x, unsigned int y) {
        return Rgb8{int((x * 37 + view * 50) % 256), int((y * 23 + view * 90) % 256),
                    int((view * 70 + x * y) % 256)};
    };
}

inline Pattern solid(unsigned int view) {
    return [view](unsigned int, unsigned int) {
        return Rgb8{int((view * 53 + 20) % 256), int((255 - view * 31) % 256), int((view * 97 + 128) % 256)};
    };
}

// A view with quanta no byte gives from splitRow down and only quanta bytes
// give above it, in format: 16-bit RGB for "PNG" and "TIFF"; for "JPG", CMYK,
// whose inks the decoder multiplies into such quanta on every row.
inline bool writeDeep(const QString& path, int width, int height, int splitRow, const char* format,
                      unsigned int view = 0) {
    if (QByteArray(format) == "JPG") {
        QImage image(width, height, QImage::Format_CMYK8888);
        for (int y = 0; y < height; ++y) {
            uchar* inks = image.scanLine(y);
            for (int x = 0; x < width; ++x, inks += 4) {
                inks[0] = uchar((x * 31 + view * 50) % 256);
                inks[1] = uchar((y * 7 + view * 90) % 256);
                inks[2] = uchar((x * y + view * 70) % 256);
                inks[3] = uchar(60 + (x + y + view) % 120);
            }
        }
        return image.save(path, format, 95);
    }
    QImage image(width, height, QImage::Format_RGBX64);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto byte = std::uint16_t((x * 31 + y * 7 + int(view) * 50) % 256);
            const std::uint16_t fine =
                y < splitRow ? std::uint16_t(byte * 257) : std::uint16_t(x * 1000 + y + int(view) * 77 + 1);
            image.setPixelColor(x, y, QColor::fromRgba64(fine, std::uint16_t(byte * 257), fine));
        }
    }
    return image.save(path, format);
}

// The 16-bit quanta the image library reads for an 8-bit value.
inline std::array<std::uint16_t, 3> quanta(const Rgb8& c) {
    return {std::uint16_t(c[0] * 257), std::uint16_t(c[1] * 257), std::uint16_t(c[2] * 257)};
}

} // namespace viewfiles
