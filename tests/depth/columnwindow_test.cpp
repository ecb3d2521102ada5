#include "depth/columnwindow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

#include <cstdint>
#include <vector>

namespace {
std::vector<std::uint32_t> rowsFrom(const QImage& image, const BoxWindow& window, int first, int count,
                                    int firstRow) {
    ColumnWindow columns(window, image.constBits(), image.bytesPerLine(), image.height(), first, count,
                         firstRow);
    std::vector<std::uint32_t> rows(std::size_t(count) * std::size_t(image.height() - firstRow));
    for (int y = firstRow; y < image.height(); ++y)
        columns.nextRow(rows.data() + std::size_t(y - firstRow) * std::size_t(count));
    return rows;
}

// A window that starts part way down gives the rows that one started at the top
// gives from there on, in lanes and in the wide path, with radii beyond the height.
TEST(ColumnWindowTest, StartsAtAnyRowAsIfItHadComeDownFromTheTop) {
    QRandomGenerator random(13);
    QImage image(7, 50, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            reinterpret_cast<std::uint32_t*>(image.scanLine(y))[x] = random.generate();

    for (const int radius : {1, 3, 20, 49, 60, 5000}) {
        const BoxWindow window(radius);
        const std::vector<std::uint32_t> fromTop = rowsFrom(image, window, 2, 3, 0);
        for (const int firstRow : {1, 17, 48, 49}) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << ", from row " << firstRow);
            const std::vector<std::uint32_t> expected(fromTop.begin() + std::ptrdiff_t(firstRow) * 3,
                                                      fromTop.end());
            EXPECT_EQ(rowsFrom(image, window, 2, 3, firstRow), expected);
        }
    }

    // One row: every place of the window holds it.
    const QImage line = image.copy(0, 0, 7, 1);
    EXPECT_EQ(rowsFrom(line, BoxWindow(4), 0, 7, 0),
              std::vector<std::uint32_t>(reinterpret_cast<const std::uint32_t*>(line.constBits()),
                                         reinterpret_cast<const std::uint32_t*>(line.constBits()) + 7));
}
} // namespace
