#pragma once

#include "interlacer/canvas.h"
#include "interlacer/heldviews.h"
#include "interlacer/viewplan.h"

#include "common/math/window.h"

#include <cstdint>
#include <vector>

// A print canvas whose rows are interlaced as they are read: it keeps, per
// copy of the picture, its window and the plans of the views held whole,
// and the registration row of the margins, and makes any rows on demand,
// exactly as interlacing the copies into a canvas in order and drawing the
// marks last would. So a print is saved row by row with no page in memory.
// Offers the pixel reads only. Set up on one thread; then read, and saved,
// from several threads at once.
class InterlacedCanvas : public Canvas {
public:
    // Black until copies are added; the views must outlive the canvas.
    InterlacedCanvas(unsigned int width, unsigned int height, double horizontalResolution,
                     double verticalResolution, const HeldViews& views);
    ~InterlacedCanvas() override;

    unsigned int getWidth() const override { return m_width; }
    unsigned int getHeight() const override { return m_height; }
    Color getColor(unsigned int x, unsigned int y) const override;
    void setColor(unsigned int x, unsigned int y, const Color& color) override;
    bool readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const override;
    bool writePixels(const Window<unsigned int>& window, const std::uint16_t* rgb,
                     std::size_t rowStride) override;
    double getXResolution() const override { return getHorizontalResolution(); }
    double getYResolution() const override { return getVerticalResolution(); }

    // A copy drawn over the ones before it: plans[v] is what its window shows of view v.
    void addCopy(const Window<unsigned int>& window, std::vector<ViewPlan> plans);
    // The mark row (width pixels of RGB quanta) fills the marginHeight rows at
    // the top and bottom and the marginWidth columns at the left and right.
    void setMarks(std::vector<std::uint16_t> row, unsigned int marginWidth, unsigned int marginHeight);

protected:
    bool readRows(unsigned int y, unsigned int rows, std::uint16_t* rgb) const override;

private:
    struct Copy {
        Window<unsigned int> window;
        unsigned int columns; // of the window inside the canvas
        std::vector<ViewPlan> plans;
    };

    void makeRow(unsigned int y, std::uint16_t* rgb) const;

    unsigned int m_width;
    unsigned int m_height;
    const HeldViews& m_views;
    std::vector<Copy> m_copies;
    std::vector<std::uint16_t> m_marks;
    unsigned int m_marginWidth = 0;
    unsigned int m_marginHeight = 0;
    // Tells this canvas's rows apart in the per-thread cache of the last row made.
    std::uint64_t m_serial;
};
