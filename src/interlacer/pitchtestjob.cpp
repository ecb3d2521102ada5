#include "interlacer/pitchtestjob.h"

#include "interlacer/sharedrowcanvas.h"
#include "interlacer/workerjob.h"

#include <QCoreApplication>

namespace {
// PNG quality setting of the pitch-test prints.
constexpr unsigned char PrintQuality = 95;

QString tr(const char* text) { return QCoreApplication::translate("PitchTestJob", text); }
} // namespace

std::optional<QString> PitchTestJob::run(const Page& page, double startSize, double endSize,
                                         const std::shared_ptr<StatusController>& controller,
                                         const Draw& draw) {
    if (!WorkerJob::isPositive(startSize) || !WorkerJob::isPositive(endSize))
        return tr("The start and end pitches must be greater than zero");
    if (!WorkerJob::isPositive(page.horizontalResolution) ||
        !WorkerJob::isPositive(page.verticalResolution) || page.width == 0 || page.height == 0)
        return tr("The page has no area at the given resolutions");

    // The test repeats each of its rows down the page: shared rows hold it
    // in a small part of a full canvas.
    SharedRowCanvas canvas(page.width, page.height, page.horizontalResolution, page.verticalResolution);
    if (canvas.getWidth() == 0)
        return canvas.errorString();
    const std::expected<void, QString> drawn = draw(canvas);
    if (controller->isInterrupted()) {
        WorkerJob::report(*controller, tr("Interrupted"), Status::Interrupted, 0);
        return std::nullopt;
    }
    if (!drawn)
        return drawn.error();

    WorkerJob::report(*controller, tr("Writing image to disk"), Status::Initial, 100);
    canvas.setDepth(8);
    canvas.setCompression(PrintQuality);
    switch (WorkerJob::save(canvas, page.outputFile, controller)) {
    case WorkerJob::SaveResult::Saved:
        WorkerJob::report(*controller, tr("Process completed"), Status::Completed, 0);
        return std::nullopt;
    case WorkerJob::SaveResult::Interrupted:
        WorkerJob::report(*controller, tr("Interrupted"), Status::Interrupted, 0);
        return std::nullopt;
    case WorkerJob::SaveResult::Failed: break;
    }
    return canvas.errorString();
}
