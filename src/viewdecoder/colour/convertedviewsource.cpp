#include "viewdecoder/colour/convertedviewsource.h"

ConvertedViewSource::ConvertedViewSource(std::unique_ptr<ViewSource> inner,
                                         std::shared_ptr<const ColourConversion> rows)
    : m_inner(std::move(inner))
    , m_rows(std::move(rows)) {
    refresh();
}

bool ConvertedViewSource::open(QString& reason) {
    (void)reason;
    return true;
}

void ConvertedViewSource::reduceTo(QSize atLeast) {
    m_inner->reduceTo(atLeast);
    refresh();
}

void ConvertedViewSource::refresh() {
    m_info = m_inner->info();
    const std::uint64_t row = m_rows ? std::uint64_t(m_info.size.width()) * 3 * sizeof(std::uint16_t) : 0;
    m_info.workingBytes += ColourConversion::WorkingBytes + row;
}

bool ConvertedViewSource::decode(const RowHandler& row, QString& reason) {
    if (!m_rows)
        return m_inner->decode(row, reason);
    const int width = m_info.size.width();
    m_converted.resize(std::size_t(width) * 3);
    return m_inner->decode(
        [this, &row, width](int y, const std::uint16_t* rgb) {
            m_rows->convert(rgb, m_converted.data(), width);
            row(y, m_converted.data());
        },
        reason);
}
