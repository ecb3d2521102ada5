#pragma once

#include "depth/boxwindow.h"
#include "depth/pixellanes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The window of a BoxWindow moved down columns [first, first + count) of an
// image, one row per call, with one running sum per column and channel. Reads
// the image only; each strip of columns gets a window of its own, so strips can
// run on different threads.
class ColumnWindow final {
public:
    // `bits` holds `height` rows of 32-bit pixels, `bytesPerLine` apart; the
    // window starts at row `firstRow`.
    ColumnWindow(const BoxWindow& window, const std::uint8_t* bits, std::ptrdiff_t bytesPerLine, int height,
                 int first, int count, int firstRow = 0);

    // Writes the averages of the next row and moves down a row.
    void nextRow(std::uint32_t* out);

private:
    const std::uint32_t* row(long long y) const;
    void add(const std::uint32_t* pixels, std::uint64_t times);

    const BoxWindow& m_window;
    const std::uint8_t* m_bits;
    std::ptrdiff_t m_bytesPerLine;
    int m_height;
    int m_first;
    int m_count;
    int m_y;
    // The sums of one column in the lanes of a vector, or, for wider windows,
    // one 64-bit sum per column for each channel, alpha first.
    std::vector<PixelLanes::Lanes> m_lanes;
    std::vector<std::uint64_t> m_sums;
};
