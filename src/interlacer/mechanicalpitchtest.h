#pragma once

#include "interlacer/canvas.h"
#include "interlacer/color.h"

#include "common/statuscontroller.h"

#include <QString>

#include <memory>
#include <vector>

// Draws the mechanical pitch test on a page canvas: ten strips of black
// lines interlaced at candidate lens sizes from the start to the end size,
// each labelled with its pitch, over a red guide line interlaced at the
// start size down the left side of the page and repeated at the left end of
// every strip. Each strip is interlaced as one pixel row and stretched,
// since the pattern does not change down a strip. Runs on the worker's
// thread; the controller may be interrupted from any thread.
class MechanicalPitchTest {
public:
    MechanicalPitchTest(double lensSizeStart, double lensSizeEnd);

    void setStatusController(std::shared_ptr<StatusController> controller);

    // False when interrupted between strips or when a step failed
    // (errorString says why); the canvas then holds what was drawn so far.
    bool generate(Canvas& canvas);
    // Black lines lensSize / 3 wide, centred startSize / 2 + m lensSize
    // from the canvas's left edge, over the whole canvas.
    bool generatePitchBar(Canvas& canvas, double lensSize, double startSize);
    // A red band lensSize / 3 wide centred lensSize / 2 from the left edge,
    // interlaced over one lens width of leftmost columns only.
    bool generateGuideLine(Canvas& canvas, double lensSize);

    QString errorString() const { return m_errorString; }

    std::shared_ptr<StatusController> statusController;
    double lensSizeStart;
    double lensSizeEnd;

private:
    bool interlaceLines(Canvas& canvas, unsigned int columns, double lensSize, double startSize,
                        const std::vector<Color>& palette);
    bool drawGuideBackground(Canvas& page, unsigned int width, unsigned int height, unsigned int margin);
    void report(const QString& message, int value);
    bool fail(const QString& reason);

    QString m_errorString;
};
