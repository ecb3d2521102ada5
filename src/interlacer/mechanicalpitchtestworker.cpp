/*
 * Runs one pitch test as a job on its own thread of control: onStarted calls run, which hands the
 * page description and a drawing callback to PitchTestJob. The same controller serves the job and
 * the test, so progress and interruption meet in one object. Set it before onStarted.
 */
#include "interlacer/mechanicalpitchtestworker.h"

#include "interlacer/canvas.h"
#include "interlacer/mechanicalpitchtest.h"
#include "interlacer/pitchtestjob.h"
#include "interlacer/workerjob.h"

#include <QDebug>

// Copies what it needs, so the payload may go away afterwards. The page size is turned into pixels
// here, each side with its own resolution.
MechanicalPitchTestWorker::MechanicalPitchTestWorker(const MechanicalPitchTestWorkerPayload& payload)
    : m_outputFile(payload.outputFile())
    , m_lensSizeStart(payload.lensSizeStart())
    , m_lensSizeEnd(payload.lensSizeEnd())
    , m_horizontalResolution(payload.horizontalResolution())
    , m_verticalResolution(payload.verticalResolution())
    , m_width(WorkerJob::pixels(payload.width(), payload.horizontalResolution()))
    , m_height(WorkerJob::pixels(payload.height(), payload.verticalResolution()))
    , m_controller(std::make_shared<StatusController>()) {}

MechanicalPitchTestWorker::~MechanicalPitchTestWorker() = default;

void MechanicalPitchTestWorker::setStatusController(std::shared_ptr<StatusController> controller) {
    m_controller = std::move(controller);
}

void MechanicalPitchTestWorker::report(const QString& message, Status::State state, int value) {
    WorkerJob::report(*m_controller, message, state, value);
}

// Does not emit finished; onStarted does that after error.
void MechanicalPitchTestWorker::fail(const QString& reason) {
    WorkerJob::reportFailure(*m_controller, "MechanicalPitchTestWorker", reason);
    emit error(reason);
}

// Exceptions are caught here because Qt does not support throwing out of a slot. The bad_alloc
// handler comes first, as the std::exception one would otherwise take it. After success, failure
// or interruption, finished follows.
void MechanicalPitchTestWorker::onStarted() {
    try {
        run();
    } catch (const std::bad_alloc&) {
        fail(tr("Not enough memory for a pitch test of %1 x %2 pixels").arg(m_width).arg(m_height));
    } catch (const std::exception& e) {
        fail(tr("The pitch test failed: %1").arg(e.what()));
    }
    emit finished();
}

void MechanicalPitchTestWorker::logParameters() const {
    QString text = "Creating Mechanical Pitch Test with parameters\n";
    text += QString("\toutputFile: %1\n").arg(m_outputFile);
    // Logged as lenses per inch, the inverse of the stored size: 0.02 gives 50.
    text += QString("\tpitchStart: %1,\n").arg(QString::number(1.0 / m_lensSizeStart, 'g', 6));
    text += QString("\tpitchEnd: %1,\n").arg(QString::number(1.0 / m_lensSizeEnd, 'g', 6));
    text += QString("\thorizontalResolution: %1 PPI,\n").arg(QString::number(m_horizontalResolution, 'g', 6));
    text += QString("\tverticalResolution: %1 PPI,\n").arg(QString::number(m_verticalResolution, 'g', 6));
    text += QString("\twidth: %1 pixels,\n").arg(m_width);
    text += QString("\theight: %1 pixels\n").arg(m_height);
    qInfo().noquote() << text;
}

void MechanicalPitchTestWorker::run() {
    report(tr("Initialization"), Status::Initial, 100);
    logParameters();
    const PitchTestJob::Page page{m_outputFile, m_horizontalResolution, m_verticalResolution, m_width,
                                  m_height};
    // Turns generate's bool and error string into an expected; an interrupted test arrives as an
    // error with an empty string.
    const auto draw = [this](Canvas& canvas) -> std::expected<void, QString> {
        MechanicalPitchTest test(m_lensSizeStart, m_lensSizeEnd);
        test.setStatusController(m_controller);
        if (!test.generate(canvas))
            return std::unexpected(test.errorString());
        return {};
    };
    const std::optional<QString> failure =
        PitchTestJob::run(page, m_lensSizeStart, m_lensSizeEnd, m_controller, draw);
    // An empty optional means there is nothing to report as a failure.
    if (failure)
        fail(*failure);
}
