#include "interlacer/opticalpitchtest.h"

#include "interlacer/alignmentimageprovider.h"
#include "interlacer/camerasarray.h"
#include "interlacer/colorimageprovider.h"
#include "interlacer/colorutils.h"
#include "interlacer/defaultinterlacerbuilder.h"
#include "interlacer/imageweightmatrix.h"
#include "interlacer/interlacer.h"
#include "interlacer/pitchtestlayout.h"
#include "interlacer/pixelsubdivisionmatrix.h"
#include "interlacer/sphericallightfield.h"

#include "common/statusbuilder.h"

#include <QObject>

namespace {
// Four sub-pixels side by side: the candidate pitches differ by fractions of a pixel.
std::unique_ptr<PixelSubdivisionMatrix> fourSubPixels() {
    return std::make_unique<PixelSubdivisionMatrix>(1, 4);
}
} // namespace

OpticalPitchTest::OpticalPitchTest(std::uint16_t numberOfImages, double cellSizeStart, double cellSizeEnd,
                                   ColorImageType type)
    : statusController(std::make_shared<StatusController>())
    , numberOfImages(numberOfImages)
    , cellSizeStart(cellSizeStart)
    , cellSizeEnd(cellSizeEnd)
    , type(type) {}

void OpticalPitchTest::setStatusController(std::shared_ptr<StatusController> controller) {
    statusController = std::move(controller);
}

void OpticalPitchTest::report(const QString& message, int value) {
    statusController->setStatus(StatusBuilder::builder()
                                    ->setDescription(QObject::tr("Pitch Test"))
                                    ->setMessage(message)
                                    ->setState(Status::Running)
                                    ->setValue(static_cast<std::uint8_t>(value))
                                    ->setInterruptible(true)
                                    ->setIndeterminate(false)
                                    ->build());
}

void OpticalPitchTest::reportInterrupted() {
    statusController->setStatus(StatusBuilder::builder()
                                    ->setMessage(QObject::tr("Interrupted"))
                                    ->setState(Status::Interrupted)
                                    ->build());
}

bool OpticalPitchTest::fail(const QString& reason) {
    m_errorString = reason.isEmpty() ? QObject::tr("Drawing the pitch test failed") : reason;
    return false;
}

bool OpticalPitchTest::generate(Canvas& canvas) {
    m_errorString.clear();
    if (statusController->isInterrupted()) {
        reportInterrupted();
        return false;
    }
    const unsigned int width = canvas.getWidth(), height = canvas.getHeight();
    const PitchTestLayout layout(width, height, cellSizeStart, cellSizeEnd);
    if (!layout.isDrawable())
        return fail(
            QObject::tr("A page of %1 x %2 pixels is too small for a pitch test").arg(width).arg(height));
    const unsigned int s = layout.stripWidth();

    report(QObject::tr("Generating vertical alignment bars"), 100);
    if (!drawBackground(canvas))
        return false;

    for (int k = 0; k < PitchTestLayout::StripCount; ++k) {
        if (statusController->isInterrupted()) {
            reportInterrupted();
            return false;
        }
        const int i = k + 1;
        report(QObject::tr("Generating strip %1 of %2").arg(i).arg(PitchTestLayout::StripCount), 10 * i);
        const PitchTestLayout::Strip& strip = layout.strips()[k];
        const double hres = canvas.getHorizontalResolution(), vres = canvas.getVerticalResolution();
        Canvas row(s, 1, hres, vres);
        if (row.getWidth() == 0)
            return fail(row.errorString());
        if (!genetatePitchBar(row, strip.size))
            return false;
        if (const auto drawn = layout.drawStrip(canvas, k, row); !drawn)
            return fail(drawn.error());
    }
    return true;
}

// Covers the whole page: it is not filled beforehand.
bool OpticalPitchTest::drawBackground(Canvas& page) {
    const unsigned int width = page.getWidth(), height = page.getHeight();
    Canvas background(width, 1, page.getHorizontalResolution(), page.getVerticalResolution());
    if (background.getWidth() == 0)
        return fail(background.errorString());
    if (!generateAlignmentFrame(background))
        return false;
    // An interrupted stretch leaves the background short; the strip loop then stops.
    if (!page.compositeStretched(background, 0, 0, height, statusController) && !page.wasInterrupted())
        return fail(page.errorString());
    return true;
}

// The stripe views under lenses of the mean candidate size, cells centred on
// the canvas centre.
bool OpticalPitchTest::generateAlignmentFrame(Canvas& canvas) {
    const unsigned int w = canvas.getWidth(), h = canvas.getHeight();
    const double distance = w / canvas.getHorizontalResolution();
    const double angle = DefaultInterlacerBuilder::DefaultAngleOfView;
    const double cellSize = (cellSizeStart + cellSizeEnd) / 2.0;
    Interlacer interlacer(Interlacer::Data{
        canvas, Window<unsigned int>(0, 0, w, h), std::make_unique<ImageWeightMatrix>(w),
        std::make_unique<AlignmentImageProvider>(numberOfImages, w, h),
        std::make_unique<SphericalLightField>(SphericalLightField::Data{cellSize, angle, distance}),
        std::make_unique<CamerasArray>(CamerasArray::Data{numberOfImages, angle, distance, 0})});
    interlacer.setPixelSubdivisionMatrix(fourSubPixels());
    if (!interlacer.interlace())
        return fail(interlacer.errorString());
    return true;
}

// One view per palette colour under lenses of cellSize, a cell centred on
// the canvas's left edge.
bool OpticalPitchTest::genetatePitchBar(Canvas& canvas, double cellSize) {
    const std::vector<Color>& palette =
        type == ColorImageType::BLACK_AND_WHITE ? ColorUtils::KW : ColorUtils::RYGCBM;
    const auto n = static_cast<std::uint16_t>(palette.size());
    const unsigned int w = canvas.getWidth(), h = canvas.getHeight();
    const double distance = w / canvas.getHorizontalResolution();
    const double angle = DefaultInterlacerBuilder::DefaultAngleOfView;
    auto lightField =
        std::make_unique<SphericalLightField>(SphericalLightField::Data{cellSize, angle, distance});
    lightField->setCellOffset(-distance / 2.0, 0.0);
    Interlacer interlacer(
        Interlacer::Data{canvas, Window<unsigned int>(0, 0, w, h), std::make_unique<ImageWeightMatrix>(w),
                         std::make_unique<ColorImageProvider>(n, w, h, palette), std::move(lightField),
                         std::make_unique<CamerasArray>(CamerasArray::Data{n, angle, distance, 0})});
    interlacer.setPixelSubdivisionMatrix(fourSubPixels());
    if (!interlacer.interlace())
        return fail(interlacer.errorString());
    return true;
}
