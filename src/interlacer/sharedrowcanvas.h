#pragma once

#include "interlacer/canvas.h"

#include <cstdint>
#include <memory>
#include <vector>

// A canvas whose rows are shared: consecutive rows written with the same
// pixels over the same row are one buffer. Pages built from rows repeated
// down the page, as the pitch tests are, take a small part of a full
// canvas's memory. Offers the pixel operations only (no library drawing,
// scaling or turning). Drawn on one thread; once drawn it may be read, and
// saved, from several threads at once.
class SharedRowCanvas : public Canvas {
public:
    // Black, like a new canvas.
    SharedRowCanvas(unsigned int width, unsigned int height, double horizontalResolution,
                    double verticalResolution);
    ~SharedRowCanvas() override;

    unsigned int getWidth() const override { return m_width; }
    unsigned int getHeight() const override { return unsigned(m_rows.size()); }
    Color getColor(unsigned int x, unsigned int y) const override;
    void setColor(unsigned int x, unsigned int y, const Color& color) override;
    bool readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const override;
    bool writePixels(const Window<unsigned int>& window, const std::uint16_t* rgb,
                     std::size_t rowStride) override;
    double getXResolution() const override { return getHorizontalResolution(); }
    double getYResolution() const override { return getVerticalResolution(); }

    // Distinct row buffers held: what the page costs, in rows.
    std::size_t distinctRows() const;

protected:
    bool readRows(unsigned int y, unsigned int rows, std::uint16_t* rgb) const override;

private:
    using Row = std::shared_ptr<const std::vector<std::uint16_t>>;

    // The last row written: a row that held the same buffer and takes the
    // same pixels at the same place becomes the same result.
    struct LastWrite {
        Row before;
        Row after;
        std::size_t offset = 0;
        std::vector<std::uint16_t> source;
    };

    unsigned int m_width;
    std::vector<Row> m_rows;
    LastWrite m_last;
};
