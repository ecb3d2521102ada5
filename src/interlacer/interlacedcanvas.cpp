/*
 * Computes the rows of an interlaced canvas on demand instead of storing its pixels. addCopy and
 * setMarks record what to draw; readPixels checks the range and passes on to readRows, which has
 * makeRow add up the weighted views of each copy and lay the marks on top. Each thread keeps its
 * last row under the canvas's serial, and every change to the canvas takes a new serial so that
 * older rows no longer match.
 */
#include "interlacer/interlacedcanvas.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
// Color::fromQuantum of every quantum and of every byte's quantum (the byte
// times 257): the same values, looked up instead of divided.
struct QuantumValues {
    std::vector<double> ofQuantum;
    std::vector<double> ofByte;
};

const QuantumValues& quantumValues() {
    // Built once, on the first call; the language makes other threads wait until the tables are
    // complete.
    static const QuantumValues values = [] {
        QuantumValues v{std::vector<double>(65536), std::vector<double>(256)};
        for (unsigned int q = 0; q < 65536; ++q)
            v.ofQuantum[q] = Color::fromQuantum(std::uint16_t(q));
        // Byte 255 stands for quantum 255 * 257 = 65535, so both tables reach the same full value.
        for (unsigned int b = 0; b < 256; ++b)
            v.ofByte[b] = Color::fromQuantum(std::uint16_t(b * 257));
        return v;
    }();
    return values;
}

// Adds one view's row into the window's row, in the order and with the
// arithmetic of the strip workers (Color::addWeighted).
template <typename Sample>
void addRow(const std::vector<ActiveColumn>& columns, const Sample* source, const double* sourceValues,
            std::uint16_t* target) {
    // The sum goes back to 16 bits after every view, so the order in which views are added can
    // affect the result.
    const double* targetValues = quantumValues().ofQuantum.data();
    for (const ActiveColumn& active : columns) {
        const Sample* from = source + std::size_t(active.sourceColumn) * 3;
        std::uint16_t* to = target + std::size_t(active.column) * 3;
        for (int channel = 0; channel < 3; ++channel)
            to[channel] =
                Color::toQuantum(targetValues[to[channel]] + active.weight * sourceValues[from[channel]]);
    }
}

// The last row a thread made, so that the fetches of a band that share a
// row make it once.
struct LastRow {
    // 0 marks an empty entry: nextSerial starts at 1, so no canvas matches it.
    std::uint64_t serial = 0;
    unsigned int y = 0;
    std::vector<std::uint16_t> rgb;
};
thread_local LastRow lastRow;

// Shared by all canvases, so a row kept for one canvas can't be taken for a row of another, even
// one built later at the same address.
std::atomic<std::uint64_t> nextSerial{1};
} // namespace

// If either side is 0 both become 0, so testing one of them is enough to recognise an empty
// canvas.
InterlacedCanvas::InterlacedCanvas(unsigned int width, unsigned int height, double horizontalResolution,
                                   double verticalResolution, const HeldViews& views)
    : Canvas(WithoutPixels{}, width, height, horizontalResolution, verticalResolution)
    , m_width(height > 0 ? width : 0)
    , m_height(width > 0 ? height : 0)
    , m_views(views)
    , m_serial(nextSerial.fetch_add(1)) {}

InterlacedCanvas::~InterlacedCanvas() {
    // Frees the row of the destroying thread only; rows kept by other threads stay until replaced,
    // but their serial is not given out again.
    if (lastRow.serial == m_serial)
        lastRow = LastRow{};
}

void InterlacedCanvas::addCopy(const Window<unsigned int>& window, std::vector<ViewPlan> plans) {
    // On a canvas 100 wide, a window at x 90 with width 30 keeps 10 columns, and one at x 100
    // keeps none.
    const unsigned int columns =
        window.getX() < m_width ? std::min(window.getWidth(), m_width - window.getX()) : 0;
    // Columns outside the canvas are dropped, as a canvas drops them.
    for (ViewPlan& plan : plans) {
        // Column numbers count from the window's left edge. addRow writes without a bounds check
        // and relies on this filter.
        std::erase_if(plan.columns, [columns](const ActiveColumn& c) { return c.column >= columns; });
    }
    m_copies.push_back({window, columns, std::move(plans)});
    m_serial = nextSerial.fetch_add(1);
}

void InterlacedCanvas::setMarks(std::vector<std::uint16_t> row, unsigned int marginWidth,
                                unsigned int marginHeight) {
    // A row that isn't empty must hold m_width * 3 quanta, and marginWidth must not exceed
    // m_width: makeRow copies from it unchecked.
    m_marks = std::move(row);
    m_marginWidth = marginWidth;
    m_marginHeight = marginHeight;
    m_serial = nextSerial.fetch_add(1);
}

Color InterlacedCanvas::getColor(unsigned int x, unsigned int y) const {
    if (x >= m_width || y >= m_height)
        return {};
    // Makes a whole row for one pixel and bypasses the kept row, so loops should use readPixels.
    std::vector<std::uint16_t> row(std::size_t(m_width) * 3);
    makeRow(y, row.data());
    const std::uint16_t* p = row.data() + std::size_t(x) * 3;
    return {Color::fromQuantum(p[0]), Color::fromQuantum(p[1]), Color::fromQuantum(p[2])};
}

// Pixels follow from the views and marks, so single writes are ignored.
void InterlacedCanvas::setColor(unsigned int, unsigned int, const Color&) {}

bool InterlacedCanvas::writePixels(const Window<unsigned int>& window, const std::uint16_t*, std::size_t) {
    // Nothing can be stored, so only an empty window counts as written.
    return window.getWidth() == 0 || window.getHeight() == 0;
}

bool InterlacedCanvas::readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const {
    if (rows == 0)
        return true;
    // Subtracting after y is known to be inside avoids the overflow y + rows could have: with
    // height 100 and y 90, 20 rows are refused because 20 > 10.
    if (m_width == 0 || y >= m_height || rows > m_height - y)
        return false;
    return readRows(y, rows, rgb);
}

bool InterlacedCanvas::readRows(unsigned int y, unsigned int rows, std::uint16_t* rgb) const {
    const std::size_t quanta = std::size_t(m_width) * 3;
    try {
        for (unsigned int r = 0; r < rows; ++r) {
            std::uint16_t* row = rgb + r * quanta;
            // After a fetch of rows 0 to 9, a fetch starting at row 9 copies that row and computes
            // from row 10 on.
            if (lastRow.serial == m_serial && lastRow.y == y + r) {
                std::memcpy(row, lastRow.rgb.data(), quanta * sizeof(std::uint16_t));
                continue;
            }
            makeRow(y + r, row);
            if (r + 1 == rows) {
                lastRow.rgb.assign(row, row + quanta);
                lastRow.serial = m_serial;
                lastRow.y = y + r;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void InterlacedCanvas::makeRow(unsigned int y, std::uint16_t* rgb) const {
    // addRow adds to what is there, so the row has to start at zero; parts no copy covers stay
    // black.
    std::fill_n(rgb, std::size_t(m_width) * 3, std::uint16_t(0));
    for (const Copy& copy : m_copies) {
        const Window<unsigned int>& window = copy.window;
        if (y < window.getY() || y - window.getY() >= window.getHeight())
            continue;
        const unsigned int windowRow = y - window.getY();
        std::uint16_t* target = rgb + std::size_t(window.getX()) * 3;
        // Each copy's window starts black over the copies before it.
        std::fill_n(target, std::size_t(copy.columns) * 3, std::uint16_t(0));
        // A plan's position in the list is the number of the view it draws.
        for (std::size_t v = 0; v < copy.plans.size(); ++v) {
            const ViewPlan& plan = copy.plans[v];
            if (plan.columns.empty())
                continue;
            const HeldViews::View& view = m_views.decoded(std::uint16_t(v));
            // Released views give nothing rather than freed memory.
            if (view.bytes.empty() && view.quanta.empty())
                continue;
            // The plan needs an entry for each window row that is read. Window row 7 mapped to row
            // 3 of a view 100 pixels wide starts at sample 3 * 100 * 3 = 900.
            const std::size_t offset = std::size_t(plan.rowOfWindowRow[windowRow]) * view.width * 3;
            if (view.isBytes())
                addRow(plan.columns, view.bytes.data() + offset, quantumValues().ofByte.data(), target);
            else
                addRow(plan.columns, view.quanta.data() + offset, quantumValues().ofQuantum.data(), target);
        }
    }
    // Marks come last because they replace the pixels of the copies instead of adding to them.
    if (m_marks.empty() || (m_marginWidth == 0 && m_marginHeight == 0))
        return;
    // With height 100 and a margin of 10, rows 0 to 9 and 90 to 99 are the marks' row in full;
    // rows between take only its two ends.
    if (y < m_marginHeight || y >= m_height - m_marginHeight) {
        std::copy_n(m_marks.data(), std::size_t(m_width) * 3, rgb);
        return;
    }
    // For width 200 and a margin of 5, side is 15 quanta: 0 to 14 on the left and 585 to 599 on
    // the right.
    const std::size_t side = std::size_t(m_marginWidth) * 3;
    std::copy_n(m_marks.data(), side, rgb);
    std::copy_n(m_marks.data() + std::size_t(m_width) * 3 - side, side,
                rgb + std::size_t(m_width) * 3 - side);
}
