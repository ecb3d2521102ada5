#include "interlacer/opticalpitchtestworker.h"

#include "interlacer/canvas.h"
#include "interlacer/opticalpitchtest.h"
#include "interlacer/pitchtestjob.h"
#include "interlacer/workerjob.h"

#include <QDebug>

namespace {
// Stripe views and cameras of the alignment background.
constexpr std::uint16_t AlignmentViews = 100;
} // namespace

OpticalPitchTestWorker::OpticalPitchTestWorker(const OpticalPitchTestWorkerPayload& payload)
    : m_outputFile(payload.outputFile())
    , m_type(payload.type())
    , m_cellSizeStart(payload.cellSizeStart())
    , m_cellSizeEnd(payload.cellSizeEnd())
    , m_horizontalResolution(payload.horizontalResolution())
    , m_verticalResolution(payload.verticalResolution())
    , m_width(WorkerJob::pixels(payload.width(), payload.horizontalResolution()))
    , m_height(WorkerJob::pixels(payload.height(), payload.verticalResolution()))
    , m_controller(std::make_shared<StatusController>()) {}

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
    text +=
        QString("\ttype: %1\n").arg(m_type == ColorImageType::BLACK_AND_WHITE ? "black & white" : "color");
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
    const PitchTestJob::Page page{m_outputFile, m_horizontalResolution, m_verticalResolution, m_width,
                                  m_height};
    const auto draw = [this](Canvas& canvas) -> std::expected<void, QString> {
        OpticalPitchTest test(AlignmentViews, m_cellSizeStart, m_cellSizeEnd, m_type);
        test.setStatusController(m_controller);
        if (!test.generate(canvas))
            return std::unexpected(test.errorString());
        return {};
    };
    const std::optional<QString> failure =
        PitchTestJob::run(page, m_cellSizeStart, m_cellSizeEnd, m_controller, draw);
    if (failure)
        fail(*failure);
}
