#pragma once

#include "interlacer/canvas.h"
#include "interlacer/colorimagetype.h"

#include "common/statuscontroller.h"

#include <QString>

#include <cstdint>
#include <memory>

// Draws the optical pitch test on a page canvas: a background of grey
// vertical alignment bars interlaced from shifted stripe views at the mean
// candidate cell size, under ten strips of colour (or black and white) views
// interlaced at candidate cell sizes from the start to the end size, each
// labelled with its pitch. The background and the strips are interlaced as
// one pixel row and stretched. Runs on the worker's thread; the controller
// may be interrupted from any thread.
class OpticalPitchTest {
public:
    OpticalPitchTest(std::uint16_t numberOfImages, double cellSizeStart, double cellSizeEnd,
                     ColorImageType type);

    void setStatusController(std::shared_ptr<StatusController> controller);

    // False when interrupted before the background or between strips, or
    // when a step failed (errorString says why); the canvas then holds what
    // was drawn so far.
    bool generate(Canvas& canvas);
    bool generateAlignmentFrame(Canvas& canvas);
    bool genetatePitchBar(Canvas& canvas, double cellSize);

    QString errorString() const { return m_errorString; }

    std::shared_ptr<StatusController> statusController;
    std::uint16_t numberOfImages;
    double cellSizeStart;
    double cellSizeEnd;
    ColorImageType type;

private:
    bool drawBackground(Canvas& page);
    void report(const QString& message, int value);
    void reportInterrupted();
    bool fail(const QString& reason);

    QString m_errorString;
};
