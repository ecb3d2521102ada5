#include "interlacer/sharedrowcanvas.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

SharedRowCanvas::SharedRowCanvas(unsigned int width, unsigned int height, double horizontalResolution,
                                 double verticalResolution)
    : Canvas(WithoutPixels{}, width, height, horizontalResolution, verticalResolution)
    , m_width(width) {
    if (width == 0 || height == 0) {
        m_width = 0;
        return;
    }
    const Row black = std::make_shared<const std::vector<std::uint16_t>>(std::size_t(width) * 3, 0);
    m_rows.assign(height, black);
}

SharedRowCanvas::~SharedRowCanvas() = default;

Color SharedRowCanvas::getColor(unsigned int x, unsigned int y) const {
    if (x >= m_width || y >= m_rows.size())
        return {};
    const std::uint16_t* p = m_rows[y]->data() + std::size_t(x) * 3;
    return {Color::fromQuantum(p[0]), Color::fromQuantum(p[1]), Color::fromQuantum(p[2])};
}

void SharedRowCanvas::setColor(unsigned int x, unsigned int y, const Color& color) {
    const std::uint16_t rgb[3] = {Color::toQuantum(color.r), Color::toQuantum(color.g),
                                  Color::toQuantum(color.b)};
    writePixels(Window<unsigned int>(x, y, 1, 1), rgb, 0);
}

bool SharedRowCanvas::readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const {
    if (rows == 0)
        return true;
    if (m_width == 0 || y >= m_rows.size() || rows > m_rows.size() - y)
        return false;
    return readRows(y, rows, rgb);
}

bool SharedRowCanvas::readRows(unsigned int y, unsigned int rows, std::uint16_t* rgb) const {
    const std::size_t quanta = std::size_t(m_width) * 3;
    for (unsigned int r = 0; r < rows; ++r)
        std::memcpy(rgb + r * quanta, m_rows[y + r]->data(), quanta * sizeof(std::uint16_t));
    return true;
}

bool SharedRowCanvas::writePixels(const Window<unsigned int>& window, const std::uint16_t* rgb,
                                  std::size_t rowStride) {
    const unsigned int height = getHeight();
    if (window.getX() >= m_width || window.getY() >= height)
        return window.getWidth() == 0 || window.getHeight() == 0;
    const unsigned int columns = std::min(window.getWidth(), m_width - window.getX());
    const unsigned int rows = std::min(window.getHeight(), height - window.getY());
    const std::size_t offset = std::size_t(window.getX()) * 3, length = std::size_t(columns) * 3;
    for (unsigned int r = 0; r < rows; ++r) {
        const std::uint16_t* source = rgb + r * rowStride;
        Row& row = m_rows[window.getY() + r];
        if (row == m_last.before && offset == m_last.offset && length == m_last.source.size() &&
            std::equal(source, source + length, m_last.source.begin())) {
            row = m_last.after;
            continue;
        }
        auto written = std::make_shared<std::vector<std::uint16_t>>(*row);
        std::copy_n(source, length, written->data() + offset);
        m_last.before = row;
        m_last.offset = offset;
        m_last.source.assign(source, source + length);
        row = written;
        m_last.after = row;
    }
    return true;
}

std::size_t SharedRowCanvas::distinctRows() const {
    std::unordered_set<const void*> buffers;
    for (const Row& row : m_rows)
        buffers.insert(row.get());
    return buffers.size();
}
