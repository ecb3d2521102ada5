#include "common/imageutils.h"

#include "viewdecoder/memorybudget.h"
#include "viewdecoder/viewdecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>

namespace ImageUtils {

namespace {
const QString placeholderPath = QStringLiteral(":/resources/images/LoadingImageError.svg");
constexpr int pixmapPlaceholderSize = 24;

// The size the sized loaders give: the picture fitted into maxSize x maxSize
// when it is larger, else its own.
QSize limitedSize(QSize size, int maxSize, Qt::AspectRatioMode mode) {
    if (maxSize >= std::max(size.width(), size.height()))
        return size;
    return size.scaled(maxSize, maxSize, mode).expandedTo(QSize(1, 1));
}

// 32-bit pixels of the whole picture.
std::uint64_t fullBytes(QSize size) {
    return std::uint64_t(size.width()) * std::uint64_t(size.height()) * sizeof(QRgb);
}

// The picture fitted into maxSize x maxSize, or why there is none.
std::expected<QImage, QString> decodeFitted(const QString& path, int maxSize, Qt::AspectRatioMode mode) {
    return ViewDecoder::readImage(
        path, [maxSize, mode](QSize upright) { return limitedSize(upright, maxSize, mode); });
}

void tell(QString* reason, const QString& text) {
    if (reason)
        *reason = text;
}

// The image, or a null one with the reason told.
QImage imageOrNull(std::expected<QImage, QString> image, QString* reason) {
    if (image)
        return *std::move(image);
    tell(reason, image.error());
    return QImage();
}

bool isWordImage(const QImage& image) {
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

std::uint32_t channel(QRgb pixel, int shift) { return (pixel >> shift) & 0xFFu; }

QRgb grey(std::uint32_t value) { return 0xFF000000u + value * 0x10101u; }

QRgb rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// Integer part of 0.21 R + 0.72 G + 0.07 B in single precision.
std::uint32_t luma(QRgb pixel) {
    const float redGreen =
        0.21f * static_cast<float>(channel(pixel, 16)) + 0.72f * static_cast<float>(channel(pixel, 8));
    return static_cast<std::uint32_t>(redGreen + 0.07f * static_cast<float>(channel(pixel, 0)));
}

// One pass over a 32-bit copy of the image: one call of fn per pixel.
template <typename Fn>
QImage transform(const QImage& image, Fn fn) {
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = fn(line[x]);
    }
    return result;
}

// Combines pixels at equal coordinates; the result has the first image's size.
template <typename Fn>
QImage transform(const QImage& first, const QImage& second, Fn fn) {
    if (second.width() < first.width() || second.height() < first.height())
        return QImage();
    const QImage a = isWordImage(first) ? first : first.convertToFormat(QImage::Format_RGB32);
    const QImage b = isWordImage(second) ? second : second.convertToFormat(QImage::Format_RGB32);
    QImage result(first.width(), first.height(), QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        // The 32-bit RGB format requires an opaque alpha byte.
        for (int x = 0; x < result.width(); ++x)
            out[x] = fn(lineA[x], lineB[x]) | 0xFF000000u;
    }
    return result;
}
} // namespace

QImage loadImage(const QString& path, const int& maxSize, Qt::AspectRatioMode mode, QString* reason) {
    auto image = decodeFitted(path, maxSize, mode);
    if (image)
        return *std::move(image);
    tell(reason, image.error());
    const QImage placeholder(placeholderPath);
    if (placeholder.isNull())
        return placeholder;
    return placeholder.scaled(maxSize, maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage loadImage(const QString& path, QString* reason) {
    auto image = ViewDecoder::readImage(path);
    if (image)
        return *std::move(image);
    tell(reason, image.error());
    return sizeRefusal(path).isEmpty() ? QImage(placeholderPath) : QImage();
}

QImage readImage(const QString& path, QString* reason) {
    return imageOrNull(ViewDecoder::readImage(path), reason);
}

QImage readImageInOwnColours(const QString& path, QString* reason) {
    return imageOrNull(ViewDecoder::readImageInOwnColours(path), reason);
}

QString sizeRefusal(const QString& path) {
    const auto header = ViewDecoder::inspect(path);
    if (!header)
        return QString();
    const std::uint64_t needed = fullBytes(header->size);
    const std::uint64_t budget = MemoryBudget::bytes();
    return needed <= budget ? QString() : ViewDecoder::budgetRefusal(header->size, needed, budget);
}

QPixmap loadPixmap(const QString& path, const int& maxSize, Qt::AspectRatioMode mode, QString* reason) {
    auto image = decodeFitted(path, maxSize, mode);
    if (image)
        return QPixmap::fromImage(*std::move(image));
    tell(reason, image.error());
    const QPixmap placeholder(placeholderPath);
    if (placeholder.isNull())
        return placeholder;
    return placeholder.scaled(pixmapPlaceholderSize, pixmapPlaceholderSize, Qt::KeepAspectRatio,
                              Qt::SmoothTransformation);
}

QPixmap loadPixmap(const QString& path, QString* reason) {
    const QImage image = loadImage(path, reason);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QByteArray imageToBlob(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "jpg", 90))
        return QByteArray();
    return bytes;
}

QImage blobToImage(const QByteArray& blob) {
    // Told by its signature, so that no other decoder ever reads the bytes.
    const auto format = ViewDecoder::formatOf(blob.left(8));
    if (format == ViewDecoder::Format::Jpeg)
        return toSrgb(QImage::fromData(blob, "JPG"));
    if (format == ViewDecoder::Format::Png)
        return toSrgb(QImage::fromData(blob, "PNG"));
    return QImage();
}

QImage toSrgb(const QImage& image) {
    const QColorSpace space = image.colorSpace();
    if (image.isNull() || !space.isValid() || space == QColorSpace::SRgb)
        return image;
    if (space.colorModel() == QColorSpace::ColorModel::Rgb && image.format() != QImage::Format_CMYK8888)
        return image.convertedToColorSpace(QColorSpace::SRgb);
    return image.convertedToColorSpace(QColorSpace::SRgb, image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                                  : QImage::Format_RGB32);
}

QImage duplicate(const QImage& image, int rows, int cols) {
    if (image.isNull())
        return QImage();
    // QPainter cannot draw on indexed, one-bit or CMYK images (CMYK JPEGs load as such).
    QImage::Format format = image.format();
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono ||
        format == QImage::Format_MonoLSB || format == QImage::Format_CMYK8888)
        format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage result(image.size(), format);
    result.fill(Qt::transparent);
    if (rows <= 0 || cols <= 0)
        return result;
    const int tileWidth = image.width() / cols;
    const int tileHeight = image.height() / rows;
    if (tileWidth == 0 || tileHeight == 0)
        return result;
    QPainter painter(&result);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            painter.drawImage(QRect(c * tileWidth, r * tileHeight, tileWidth, tileHeight), image);
    }
    painter.end();
    return result;
}

QImage red(const QImage& image) {
    return transform(image, [](QRgb pixel) { return pixel & 0xFFFF0000u; });
}

QImage cyan(const QImage& image) {
    return transform(image, [](QRgb pixel) { return pixel & 0xFF00FFFFu; });
}

QImage luminosity(const QImage& image) {
    return transform(image, [](QRgb pixel) { return grey(luma(pixel)); });
}

QImage colorAnaglyph(const QImage& left, const QImage& right) {
    return transform(left, right, [](QRgb l, QRgb r) { return (l & 0xFFFF0000u) | (r & 0xFF00FFFFu); });
}

QImage balancedAnaglyph(const QImage& left, const QImage& right) {
    // Dubois' least-squares red-cyan projection, in thousandths.
    return transform(left, right, [](QRgb l, QRgb r) {
        const int rl = static_cast<int>(channel(l, 16));
        const int gl = static_cast<int>(channel(l, 8));
        const int bl = static_cast<int>(channel(l, 0));
        const int rr = static_cast<int>(channel(r, 16));
        const int gr = static_cast<int>(channel(r, 8));
        const int br = static_cast<int>(channel(r, 0));
        const auto project = [](int sum) {
            return static_cast<std::uint32_t>(std::clamp(sum / 1000, 0, 255));
        };
        return rgb(project(456 * rl + 500 * gl + 176 * bl - 43 * rr - 88 * gr - 2 * br),
                   project(-40 * rl - 38 * gl - 16 * bl + 378 * rr + 734 * gr - 18 * br),
                   project(-15 * rl - 21 * gl - 5 * bl - 72 * rr - 113 * gr + 1226 * br));
    });
}

QImage grayAnaglyph(const QImage& left, const QImage& right) {
    return transform(left, right, [](QRgb l, QRgb r) {
        const std::uint32_t v = luma(r);
        return rgb(luma(l), v, v);
    });
}

QImage mix(const QImage& first, const QImage& second, double weight) {
    // A weight outside 0..1 (or NaN) would push channels out of their byte.
    const double w = weight > 0.0 ? std::min(weight, 1.0) : 0.0;
    return transform(first, second, [w](QRgb a, QRgb b) {
        const auto blend = [w](std::uint32_t x, std::uint32_t y) {
            return static_cast<std::uint32_t>(static_cast<double>(x) * (1.0 - w) +
                                              static_cast<double>(y) * w);
        };
        return rgb(blend(channel(a, 16), channel(b, 16)), blend(channel(a, 8), channel(b, 8)),
                   blend(channel(a, 0), channel(b, 0)));
    });
}

} // namespace ImageUtils
