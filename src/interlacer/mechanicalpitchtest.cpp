/*
 * Draws a page of line strips from a range of lens sizes. The layout decides the places and the
 * size each strip tests; generate paints the guide, then interlaces a one-row canvas per strip and
 * has the layout put it on the page. Bars and guide share interlaceLines and differ in palette,
 * columns and cell position. A false result with an empty error string means interrupted,
 * otherwise the string holds the reason.
 */
#include "interlacer/mechanicalpitchtest.h"

#include "interlacer/camerasarray.h"
#include "interlacer/colorimageprovider.h"
#include "interlacer/colorutils.h"
#include "interlacer/defaultinterlacerbuilder.h"
#include "interlacer/imageweightmatrix.h"
#include "interlacer/interlacer.h"
#include "interlacer/pitchtestlayout.h"
#include "interlacer/sphericallightfield.h"
#include "interlacer/transitioncurve.h"

#include "common/statusbuilder.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace {
constexpr Color White{1.0, 1.0, 1.0};
} // namespace

MechanicalPitchTest::MechanicalPitchTest(double lensSizeStart, double lensSizeEnd)
    : statusController(std::make_shared<StatusController>())
    , lensSizeStart(lensSizeStart)
    , lensSizeEnd(lensSizeEnd) {}

// Must not be null: generate and report dereference the controller without a test.
void MechanicalPitchTest::setStatusController(std::shared_ptr<StatusController> controller) {
    statusController = std::move(controller);
}

void MechanicalPitchTest::report(const QString& message, int value) {
    statusController->setStatus(StatusBuilder::builder()
                                    ->setDescription(QObject::tr("Pitch Test"))
                                    ->setMessage(message)
                                    ->setState(Status::Running)
                                    ->setValue(static_cast<std::uint8_t>(value))
                                    ->setInterruptible(true)
                                    ->setIndeterminate(false)
                                    ->build());
}

// Returns false so that callers can write return fail(...). An empty reason gets a general text,
// because an empty error string is what an interruption leaves.
bool MechanicalPitchTest::fail(const QString& reason) {
    m_errorString = reason.isEmpty() ? QObject::tr("Drawing the pitch test failed") : reason;
    return false;
}

bool MechanicalPitchTest::generate(Canvas& canvas) {
    m_errorString.clear();
    const unsigned int width = canvas.getWidth(), height = canvas.getHeight();
    const PitchTestLayout layout(width, height, lensSizeStart, lensSizeEnd);
    if (!layout.isDrawable())
        return fail(
            QObject::tr("A page of %1 x %2 pixels is too small for a pitch test").arg(width).arg(height));
    const unsigned int s = layout.stripWidth(), m = layout.margin();
    const double hres = canvas.getHorizontalResolution(), vres = canvas.getVerticalResolution();

    canvas.setColor(White);
    // Without this test an interruption requested before the start would have its status replaced
    // by Running.
    if (!statusController->isInterrupted())
        report("Drawing guide line", 100);
    // The height is unsigned and would wrap if two margins exceeded the page, so this relies on
    // the isDrawable test above.
    if (!drawGuideBackground(canvas, s, height - 2 * m, m))
        return false;

    for (int k = 0; k < PitchTestLayout::StripCount; ++k) {
        if (statusController->isInterrupted()) {
            statusController->setStatus(StatusBuilder::builder()
                                            ->setMessage(QObject::tr("Interrupted"))
                                            ->setState(Status::Interrupted)
                                            ->build());
            return false;
        }
        const int i = k + 1;
        // Reported before the strip is drawn: strip 3 shows 30 while it is being made. The value
        // is narrowed to eight bits in report, so it must stay below 256.
        report(QObject::tr("Generating strip %1 of %2").arg(i).arg(PitchTestLayout::StripCount), 10 * i);
        const PitchTestLayout::Strip& strip = layout.strips()[k];
        // A fresh row for each strip, so no lines of the previous size remain. A width of 0 marks
        // a canvas that could not be made.
        Canvas row(s, 1, hres, vres);
        if (row.getWidth() == 0)
            return fail(row.errorString());
        row.setColor(White);
        // The bar comes first because the guide then replaces its leftmost columns. Passing
        // lensSizeStart as the start size puts the first line of every strip at the same place:
        // with a start of 0.02 and a strip size of 0.025, lines are centred at 0.01, 0.035 and
        // 0.06.
        if (!generatePitchBar(row, strip.size, lensSizeStart) || !generateGuideLine(row, lensSizeStart))
            return false;
        if (const auto drawn = layout.drawStrip(canvas, k, row); !drawn)
            return fail(drawn.error());
    }
    return true;
}

// Also returns true when the stretch was interrupted, leaving it to generate to set the
// Interrupted status.
bool MechanicalPitchTest::drawGuideBackground(Canvas& page, unsigned int width, unsigned int height,
                                              unsigned int margin) {
    Canvas guide(width, 1, page.getHorizontalResolution(), page.getVerticalResolution());
    if (guide.getWidth() == 0)
        return fail(guide.errorString());
    guide.setColor(White);
    if (!generateGuideLine(guide, lensSizeStart))
        return false;
    // The guide runs down the page; an interrupted stretch leaves it short,
    // and the strip loop then stops.
    if (!page.compositeStretched(guide, margin, margin, height, statusController) && !page.wasInterrupted())
        return fail(page.errorString());
    return true;
}

bool MechanicalPitchTest::generatePitchBar(Canvas& canvas, double lensSize, double startSize) {
    return interlaceLines(canvas, canvas.getWidth(), lensSize, startSize, ColorUtils::WKW);
}

bool MechanicalPitchTest::generateGuideLine(Canvas& canvas, double lensSize) {
    // One lens width in whole pixels: 0.02 inches at 600 pixels per inch gives 12 columns. The
    // clamp keeps the window inside a canvas narrower than a lens.
    const double lensWidth = std::round(lensSize * canvas.getHorizontalResolution());
    const auto columns = static_cast<unsigned int>(std::clamp(lensWidth, 0.0, double(canvas.getWidth())));
    return interlaceLines(canvas, columns, lensSize, lensSize, ColorUtils::WRW);
}

// Three views (white, the line colour, white) under lenses of lensSize whose
// cells are centred startSize / 2 + m lensSize from the left edge; the step
// curve gives each view a third of the cell, without blending.
bool MechanicalPitchTest::interlaceLines(Canvas& canvas, unsigned int columns, double lensSize,
                                         double startSize, const std::vector<Color>& palette) {
    const unsigned int w = canvas.getWidth(), h = canvas.getHeight();
    // The canvas width in inches, which also serves as the distance given to the light field and
    // the cameras.
    const double distance = w / canvas.getHorizontalResolution();
    const double angle = DefaultInterlacerBuilder::DefaultAngleOfView;
    auto lightField =
        std::make_unique<SphericalLightField>(SphericalLightField::Data{lensSize, angle, distance});
    // The offset counts from the middle of the canvas, so half the width is taken off to reach the
    // left edge. For a canvas 6 inches wide and a start size of 0.02 it is 0.01 - 3 = -2.99. It
    // has to be set here, before the light field is moved into the interlacer.
    lightField->setCellOffset(startSize / 2.0 - distance / 2.0, 0.0);
    // The view count 3 is given to both the colour provider and the cameras and has to match the
    // palette. Only the window is limited to columns; the weights and views span the full width.
    Interlacer interlacer(Interlacer::Data{
        canvas, Window<unsigned int>(0, 0, columns, h), std::make_unique<ImageWeightMatrix>(w),
        std::make_unique<ColorImageProvider>(3, w, h, palette), std::move(lightField),
        std::make_unique<CamerasArray>(CamerasArray::Data{3, angle, distance, 0})});
    interlacer.setTransitionCurve(std::make_unique<TransitionCurve>(TransitionCurve::PIECEWISE_LINEAR, 0.0));
    if (!interlacer.interlace())
        return fail(interlacer.errorString());
    return true;
}
