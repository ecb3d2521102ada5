#include "depth/stackblur.h"

#include "depth/boxwindow.h"
#include "depth/columnwindow.h"

#include <cstdint>

namespace {
QImage blurOnce(const QImage& source, const BoxWindow& window) {
    QImage horizontal(source.size(), QImage::Format_ARGB32);
    QImage vertical(source.size(), QImage::Format_ARGB32);
    if (horizontal.isNull() || vertical.isNull())
        return {};
    for (int y = 0; y < source.height(); ++y)
        window.blurRow(reinterpret_cast<const std::uint32_t*>(source.constScanLine(y)),
                       reinterpret_cast<std::uint32_t*>(horizontal.scanLine(y)), source.width());
    ColumnWindow columns(window, horizontal.constBits(), horizontal.bytesPerLine(), horizontal.height(), 0,
                         horizontal.width());
    for (int y = 0; y < vertical.height(); ++y)
        columns.nextRow(reinterpret_cast<std::uint32_t*>(vertical.scanLine(y)));
    return vertical;
}
} // namespace

QImage StackBlur::blur(const QImage& image, int radius, int passes) {
    if (radius < 1 || passes < 1)
        return image.copy();

    QImage current = image.convertToFormat(QImage::Format_ARGB32);
    const BoxWindow window(radius);
    for (int pass = 0; pass < passes && !current.isNull(); ++pass)
        current = blurOnce(current, window);
    return current;
}
