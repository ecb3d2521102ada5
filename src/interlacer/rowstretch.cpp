#include "interlacer/rowstretch.h"

#include <algorithm>

RowStretch::RowStretch(unsigned int sourceRows, unsigned int targetRows)
    : m_sourceRows(sourceRows)
    , m_targetRows(targetRows) {
    m_begin.reserve(std::size_t(targetRows) + 1);
    if (sourceRows == 0) {
        m_begin.assign(std::size_t(targetRows) + 1, 0);
        return;
    }
    // The library's walk down the source: a target row takes what is left of
    // the current source row, then whole shares of the next ones, and the
    // rest of its span from the row after.
    const double step = double(targetRows) / sourceRows;
    double scale = step, span = 1.0;
    bool nextRow = true;
    unsigned int read = 0, current = 0;
    const auto advance = [&] {
        if (nextRow && read < sourceRows)
            current = read++;
    };
    for (unsigned int y = 0; y < targetRows; ++y) {
        m_begin.push_back(m_terms.size());
        if (targetRows == sourceRows) {
            m_terms.push_back({y, 1.0});
            continue;
        }
        while (scale < span) {
            advance();
            m_terms.push_back({current, scale});
            span -= scale;
            scale = step;
            nextRow = true;
        }
        if (nextRow && read < sourceRows) {
            current = read++;
            nextRow = false;
        }
        m_terms.push_back({current, span});
        scale -= span;
        if (scale <= 0) {
            scale = step;
            nextRow = true;
        }
        span = 1.0;
    }
    m_begin.push_back(m_terms.size());
}

unsigned int RowStretch::firstSourceRow(unsigned int y) const {
    return m_begin[y] < m_begin[y + 1] ? m_terms[m_begin[y]].row : 0;
}

unsigned int RowStretch::lastSourceRow(unsigned int y) const {
    return m_begin[y] < m_begin[y + 1] ? m_terms[m_begin[y + 1] - 1].row : 0;
}

bool RowStretch::isCopy(unsigned int y) const {
    return m_begin[y + 1] - m_begin[y] == 1 && m_terms[m_begin[y]].weight == 1.0;
}

void RowStretch::apply(unsigned int y, const std::uint16_t* source, unsigned int firstRow, std::size_t stride,
                       unsigned int width, std::uint16_t* target) const {
    const std::size_t quanta = std::size_t(width) * 3;
    const Term* terms = m_terms.data() + m_begin[y];
    const std::size_t count = m_begin[y + 1] - m_begin[y];
    if (count == 0) {
        std::fill_n(target, quanta, std::uint16_t(0));
        return;
    }
    if (isCopy(y)) {
        std::copy_n(source + (terms[0].row - firstRow) * stride, quanta, target);
        return;
    }
    const Term& last = terms[count - 1];
    const std::uint16_t* lastRow = source + (last.row - firstRow) * stride;
    for (std::size_t i = 0; i < quanta; ++i) {
        // Summed as the library sums: the whole shares first, from zero, then the span.
        double sum = 0.0;
        for (std::size_t t = 0; t + 1 < count; ++t)
            sum += terms[t].weight * double(source[(terms[t].row - firstRow) * stride + i]);
        double value = sum + last.weight * double(lastRow[i]);
        value = std::min(value, 65535.0);
        target[i] = static_cast<std::uint16_t>(value + 0.5);
    }
}
