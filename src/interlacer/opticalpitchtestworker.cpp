#include "interlacer/opticalpitchtestworker.h"

#include "interlacer/canvas.h"
#include "interlacer/opticalpitchtest.h"
#include "interlacer/workerjob.h"

#include <QDebug>

namespace {
// Stripe views and cameras of the alignment background.
constexpr std::uint16_t AlignmentViews = 100;

// PNG quality setting of the pitch-test prints.
constexpr unsigned char PrintQuality = 95;
} // namespace

OpticalPitchTestWorker::OpticalPitchTestWorker(const OpticalPitchTestWorkerPayload& payload)
    : m_outputFile(payload.outputFile()),
      m_type(payload.type()),
      m_cellSizeStart(payload.cellSizeStart()),
      m_cellSizeEnd(payload.cellSizeEnd()),
      m_horizontalResolution(payload.horizontalResolution()),
      m_verticalResolution(payload.verticalResolution()),
      m_width(WorkerJob::pixels(payload.width(), payload.horizontalResolution())),
      m_height(WorkerJob::pixels(payload.height(), payload.verticalResolution())),
      m_controller(std::make_shared<StatusController>()) {}

OpticalPitchTestWorker::~OpticalPitchTestWorker() = default;

void OpticalPitchTestWorker::setStatusController(std::shared_ptr<StatusController> controller) {
    m_controller = std::move(controller);
}

void OpticalPitchTestWorker::report(const QString& message, Status::State state, int value) {
    WorkerJob::report(*m_controller, message, state, value);
}

void OpticalPitchTestWorker::fail(const QString& reason) {
    WorkerJob::reportFailure(*m_controller, "OpticalPitchTestWorker", reason);
    emit error(reason);
}

void OpticalPitchTestWorker::onStarted() {
    try {
        run();
    } catch (const std::bad_alloc&) {
        fail(tr("Not enough memory for a pitch test of %1 x %2 pixels").arg(m_width).arg(m_height));
    } catch (const std::exception& e) {
        fail(tr("The pitch test failed: %1").arg(e.what()));
    }
    emit finished();
}

void OpticalPitchTestWorker::logParameters() const {
    QString text = "Creating Optical Pitch Test with parameters\n";
    text += QString("\toutputFile: %1\n").arg(m_outputFile);
    text += QString("\ttype: %1\n").arg(m_type == ColorImageType::BLACK_AND_WHITE ? "black & white" : "color");
    text += QString("\tpitchStart: %1,\n").arg(QString::number(1.0 / m_cellSizeStart, 'g', 6));
    text += QString("\tpitchEnd: %1,\n").arg(QString::number(1.0 / m_cellSizeEnd, 'g', 6));
    text += QString("\thorizontalResolution: %1 PPI,\n").arg(QString::number(m_horizontalResolution, 'g', 6));
    text += QString("\tverticalResolution: %1 PPI,\n").arg(QString::number(m_verticalResolution, 'g', 6));
    text += QString("\twidth: %1 pixels,\n").arg(m_width);
    text += QString("\theight: %1 pixels\n").arg(m_height);
    qInfo().noquote() << text;
}

void OpticalPitchTestWorker::run() {
    report(tr("Initialization"), Status::Initial, 100);
    logParameters();
    if (!WorkerJob::isPositive(m_cellSizeStart) || !WorkerJob::isPositive(m_cellSizeEnd))
        return fail(tr("The start and end pitches must be greater than zero"));
    if (!WorkerJob::isPositive(m_horizontalResolution) || !WorkerJob::isPositive(m_verticalResolution) ||
        m_width == 0 || m_height == 0)
        return fail(tr("The page has no area at the given resolutions"));

    OpticalPitchTest test(AlignmentViews, m_cellSizeStart, m_cellSizeEnd, m_type);
    Canvas canvas(m_width, m_height, m_horizontalResolution, m_verticalResolution);
    if (canvas.getWidth() == 0)
        return fail(canvas.errorString());
    test.setStatusController(m_controller);
    const bool drawn = test.generate(canvas);
    if (m_controller->isInterrupted())
        return report(tr("Interrupted"), Status::Interrupted);
    if (!drawn)
        return fail(test.errorString());

    report(tr("Writing image to disk"), Status::Initial, 100);
    canvas.setDepth(8);
    canvas.setCompression(PrintQuality);
    switch (WorkerJob::save(canvas, m_outputFile, m_controller)) {
    case WorkerJob::SaveResult::Saved:
        return report(tr("Process completed"), Status::Completed);
    case WorkerJob::SaveResult::Interrupted:
        return report(tr("Interrupted"), Status::Interrupted);
    case WorkerJob::SaveResult::Failed:
        return fail(canvas.errorString());
    }
}
