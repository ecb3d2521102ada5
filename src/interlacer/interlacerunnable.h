#pragma once

#include <QRunnable>

#include <cstdint>
#include <vector>

// A window column that shows the current view: where it reads the view and
// how much of the view it takes.
struct ActiveColumn {
    unsigned int column;
    unsigned int sourceColumn;
    double weight;
};

// The current view in plain memory, with the view row each window row reads.
struct SourcePixels {
    const std::uint16_t* rgb;
    unsigned int width;
    const std::vector<unsigned int>* rowOfWindowRow;
};

// One strip of the window in plain memory: rows firstRow .. firstRow + rows - 1
// of the window, width columns, interleaved RGB quanta.
struct Tile {
    unsigned int firstRow;
    unsigned int rows;
    unsigned int width;
    std::vector<std::uint16_t> rgb;
};

// Adds the current view, scaled by its column weights, into one tile. Every
// tile has its own runnable, so no pixel is written by two threads; the view
// and the columns are only read. Costs rows x active columns x 3 channels.
class InterlaceRunnable : public QRunnable {
public:
    InterlaceRunnable(const std::vector<ActiveColumn>& columns, const SourcePixels& source, Tile& tile);
    void run() override;

private:
    const std::vector<ActiveColumn>& m_columns;
    const SourcePixels& m_source;
    Tile& m_tile;
};
