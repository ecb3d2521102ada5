#include "common/rowscaler.h"

#include <algorithm>
#include <cstring>

RowScaler::RowScaler(QSize source, QSize target, QImage::Format format)
    : m_source(source.expandedTo(QSize(1, 1)))
    , m_result(target.boundedTo(m_source).expandedTo(QSize(1, 1)), format) {
    m_result.fill(m_result.hasAlphaChannel() ? Qt::transparent : Qt::black);
    const std::vector<int> columnEnd = boundaries(m_source.width(), m_result.width());
    m_column.resize(std::size_t(m_source.width()));
    for (int x = 0, t = 0; x < m_source.width(); ++x) {
        while (x >= columnEnd[std::size_t(t)])
            ++t;
        m_column[std::size_t(x)] = t;
    }
    m_rowEnd = boundaries(m_source.height(), m_result.height());
    m_sums.assign(std::size_t(m_result.width()) * 4, 0);
    m_columnWidth.resize(std::size_t(m_result.width()));
    for (int t = 0, start = 0; t < m_result.width(); start = columnEnd[std::size_t(t++)])
        m_columnWidth[std::size_t(t)] = columnEnd[std::size_t(t)] - start;
}

std::vector<int> RowScaler::boundaries(int source, int target) {
    std::vector<int> ends(static_cast<std::size_t>(target));
    for (int t = 0; t < target; ++t)
        ends[std::size_t(t)] = int(std::int64_t(t + 1) * source / target);
    return ends;
}

void RowScaler::addRow(const QRgb* row) {
    if (m_row >= m_source.height())
        return;
    if (m_result.size() == m_source) {
        std::memcpy(m_result.scanLine(m_row++), row, std::size_t(m_source.width()) * sizeof(QRgb));
        return;
    }
    std::uint64_t* sums = m_sums.data();
    for (int x = 0; x < m_source.width(); ++x) {
        const QRgb pixel = row[x];
        const auto t = std::size_t(m_column[std::size_t(x)]);
        std::uint64_t* sum = sums + t * 4;
        sum[0] += pixel >> 24;
        sum[1] += (pixel >> 16) & 0xFFu;
        sum[2] += (pixel >> 8) & 0xFFu;
        sum[3] += pixel & 0xFFu;
    }
    if (++m_row == m_rowEnd[std::size_t(m_targetRow)])
        flush();
}

void RowScaler::flush() {
    const int rows = m_rowEnd[std::size_t(m_targetRow)] - (m_targetRow > 0 ? m_rowEnd[std::size_t(m_targetRow - 1)] : 0);
    auto* line = reinterpret_cast<QRgb*>(m_result.scanLine(m_targetRow++));
    for (int t = 0; t < m_result.width(); ++t) {
        const std::uint64_t* sum = m_sums.data() + std::size_t(t) * 4;
        const std::uint64_t count = std::uint64_t(m_columnWidth[std::size_t(t)]) * std::uint64_t(rows);
        const auto mean = [count](std::uint64_t s) { return QRgb((s + count / 2) / count); };
        line[t] = (mean(sum[0]) << 24) | (mean(sum[1]) << 16) | (mean(sum[2]) << 8) | mean(sum[3]);
    }
    std::ranges::fill(m_sums, 0);
}
