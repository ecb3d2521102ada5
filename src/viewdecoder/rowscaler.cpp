/*
 * Shrinks a picture by box averaging while its rows arrive one at a time. The constructor cuts the
 * source into boxes, one per target pixel; added rows go into the running sums of the current
 * target row, and the box's last source row makes flush write the means and clear the sums. Word
 * rows of a picture kept at its own size skip the sums and are copied. The row counters only move
 * forward, so rows must come in order, and the 16-bit flag, once set, holds for the whole picture.
 */
#include "viewdecoder/rowscaler.h"

#include <algorithm>
#include <cstring>

// The target is cut to the source first and raised to 1 afterwards, so every box holds at least
// one source pixel and no mean divides by zero.
RowScaler::RowScaler(QSize source, QSize target, QImage::Format format, Order order)
    : m_source(source.expandedTo(QSize(1, 1)))
    , m_result(target.boundedTo(m_source).expandedTo(QSize(1, 1)), format)
    , m_order(order) {
    m_result.fill(m_result.hasAlphaChannel() ? Qt::transparent : Qt::black);
    const std::vector<int> columnEnd = boundaries(m_source.width(), m_result.width());
    m_columnWidth.resize(columnEnd.size());
    for (std::size_t t = 0; t < columnEnd.size(); ++t)
        m_columnWidth[t] = columnEnd[t] - (t > 0 ? columnEnd[t - 1] : 0);
    m_rowEnd = boundaries(m_source.height(), m_result.height());
    m_sums.assign(columnEnd.size() * 4, 0);
}

// The end of each box, exclusive. 10 columns onto 4 end at 2, 5, 7 and 10, so the boxes are 2, 3,
// 2 and 3 wide; the last end is the source size itself. The product is taken in 64 bits, as two
// large sides would overflow an int.
std::vector<int> RowScaler::boundaries(int source, int target) {
    std::vector<int> ends(static_cast<std::size_t>(target));
    for (int t = 0; t < target; ++t)
        ends[std::size_t(t)] = int(std::int64_t(t + 1) * source / target);
    return ends;
}

void RowScaler::addRow(const std::uint32_t* row) {
    // A result too large to allocate stays null.
    if (m_row >= m_source.height() || m_result.isNull())
        return;
    if (m_result.size() == m_source)
        return copyRow(row);
    std::uint64_t* sum = m_sums.data();
    for (const int width : m_columnWidth) {
        // Byte sums of one box's run of the row, from the top byte down.
        std::uint64_t a = 0, b = 0, c = 0, d = 0;
        for (int k = 0; k < width; ++k) {
            const std::uint32_t pixel = row[k];
            a += pixel >> 24;
            b += (pixel >> 16) & 0xFFu;
            c += (pixel >> 8) & 0xFFu;
            d += pixel & 0xFFu;
        }
        row += width;
        sum[0] += a;
        sum[1] += b;
        sum[2] += c;
        sum[3] += d;
        sum += 4;
    }
    // The last entry of m_rowEnd is the source height, where the check at the top stops further
    // rows, so m_targetRow never indexes past the end here.
    if (++m_row == m_rowEnd[std::size_t(m_targetRow)])
        flush();
}

// Unlike addRow this has no shortcut for an unchanged size: the boxes are then one pixel each and
// still pass through the sums, since 16 bits must be brought to 8. The first sum of each column
// stays unused.
void RowScaler::addRgb16Row(const std::uint16_t* rgb) {
    if (m_row >= m_source.height() || m_result.isNull())
        return;
    m_sixteenBits = true;
    std::uint64_t* sum = m_sums.data();
    for (const int width : m_columnWidth) {
        std::uint64_t r = 0, g = 0, b = 0;
        for (int k = 0; k < width; ++k, rgb += 3) {
            r += rgb[0];
            g += rgb[1];
            b += rgb[2];
        }
        sum[1] += r;
        sum[2] += g;
        sum[3] += b;
        sum += 4;
    }
    if (++m_row == m_rowEnd[std::size_t(m_targetRow)])
        flush();
}

void RowScaler::copyRow(const std::uint32_t* row) {
    auto* line = reinterpret_cast<QRgb*>(m_result.scanLine(m_row++));
    if (m_order == Order::Argb) {
        std::memcpy(line, row, std::size_t(m_source.width()) * sizeof(QRgb));
        return;
    }
    for (int x = 0; x < m_source.width(); ++x)
        line[x] = word(row[x] >> 24, (row[x] >> 16) & 0xFFu, (row[x] >> 8) & 0xFFu, row[x] & 0xFFu);
}

// The QRgb of four channel values given from the top byte of the row's words down.
QRgb RowScaler::word(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) const {
    // The arguments are copies, so the swap leaves the caller's sums alone.
    if (m_order == Order::Abgr)
        std::swap(b, d);
    return QRgb((a << 24) | (b << 16) | (c << 8) | d);
}

// The means of 16-bit quanta times 255 / 65535, rounded once, by a
// multiplication: a division per channel would cost the most. The factors
// (255 / 65535 over each box's pixels) are kept while the boxes keep their height.
void RowScaler::flushRgb16(QRgb* line, int rows) {
    // Box heights differ by one row at most, and m_scaleRows starts at 0, so the first flush fills
    // the factors.
    if (rows != m_scaleRows) {
        m_scaleRows = rows;
        m_byteScale.resize(m_columnWidth.size());
        for (std::size_t c = 0; c < m_columnWidth.size(); ++c)
            m_byteScale[c] = 255.0 / (65535.0 * double(m_columnWidth[c]) * double(rows));
    }
    const std::uint64_t* sum = m_sums.data();
    for (std::size_t t = 0; t < m_byteScale.size(); ++t, sum += 4) {
        const double scale = m_byteScale[t];
        // The small extra keeps exact halves rounding up when the factor is a little low: 128 and
        // 129 in a box sum to 257, times 1/514 is 0.5, which must give 1.
        const auto byte = [scale](std::uint64_t s) { return unsigned(double(s) * scale + (0.5 + 1e-7)); };
        line[t] = qRgb(int(byte(sum[1])), int(byte(sum[2])), int(byte(sum[3])));
    }
    std::ranges::fill(m_sums, 0);
}

void RowScaler::flush() {
    // The box's height is the distance between two row ends, the first box starting at row 0.
    const int rows =
        m_rowEnd[std::size_t(m_targetRow)] - (m_targetRow > 0 ? m_rowEnd[std::size_t(m_targetRow - 1)] : 0);
    auto* line = reinterpret_cast<QRgb*>(m_result.scanLine(m_targetRow++));
    if (m_sixteenBits)
        return flushRgb16(line, rows);
    for (int t = 0; t < m_result.width(); ++t) {
        const std::uint64_t* sum = m_sums.data() + std::size_t(t) * 4;
        const std::uint64_t count = std::uint64_t(m_columnWidth[std::size_t(t)]) * std::uint64_t(rows);
        // Half the count is added before the integer division, so a sum of 5 over 2 pixels gives
        // 3, not 2.
        const auto mean = [count](std::uint64_t s) { return (s + count / 2) / count; };
        line[t] = word(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
    }
    std::ranges::fill(m_sums, 0);
}
