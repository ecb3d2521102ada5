/*
 * Adds one view to one strip, reading view pixels through the row map and column list of a plan.
 */
#include "interlacer/interlacerunnable.h"

#include "interlacer/color.h"

InterlaceRunnable::InterlaceRunnable(const std::vector<ActiveColumn>& columns, const SourcePixels& source,
                                     Tile& tile)
    : m_columns(columns)
    , m_source(source)
    , m_tile(tile) {
    // The pool deletes the runnable after run, so whoever starts it must not keep the pointer.
    setAutoDelete(true);
}

void InterlaceRunnable::run() {
    const std::size_t sourceStride = std::size_t(m_source.width) * 3;
    const std::size_t tileStride = std::size_t(m_tile.width) * 3;
    for (unsigned int r = 0; r < m_tile.rows; ++r) {
        // The row map is indexed by window row, hence firstRow + r, while the tile buffer counts
        // from its own first row.
        const std::uint16_t* sourceRow =
            m_source.rgb + (*m_source.rowOfWindowRow)[m_tile.firstRow + r] * sourceStride;
        std::uint16_t* tileRow = m_tile.rgb.data() + r * tileStride;
        // Columns not listed keep their sums.
        for (const ActiveColumn& active : m_columns) {
            const std::uint16_t* source = sourceRow + std::size_t(active.sourceColumn) * 3;
            std::uint16_t* target = tileRow + std::size_t(active.column) * 3;
            // The sum is stored as a 16-bit quantum after every view, rounded
            // to nearest: equal views give the view back.
            for (int channel = 0; channel < 3; ++channel)
                target[channel] = Color::addWeighted(target[channel], active.weight, source[channel]);
        }
    }
}
