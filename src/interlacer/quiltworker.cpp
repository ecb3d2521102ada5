/*
 * Takes a quilt job from its payload to a saved file. onStarted wraps run, which checks the
 * settings, picks the colour space, has Quilt draw the image and saves it. Success emits
 * imageSaved and failure emits error, an interruption emits neither, and finished follows in each
 * case. The controller has to be set before onStarted, because run hands it on to Quilt and to the
 * save.
 */
#include "interlacer/quiltworker.h"

#include "interlacer/fileimageprovider.h"
#include "interlacer/printspace.h"
#include "interlacer/workerjob.h"

QuiltWorker::QuiltWorker(const QuiltWorkerPayload& payload)
    : m_inputFiles(payload.inputFiles())
    , m_outputFile(payload.outputFile())
    , m_layout(payload.layout())
    , m_rows(payload.rows())
    , m_cols(payload.cols())
    , m_blockWidth(payload.blockWidth())
    , m_blockHeight(payload.blockHeight())
    , m_controller(std::make_shared<StatusController>()) {}

QuiltWorker::~QuiltWorker() = default;

void QuiltWorker::setStatusController(std::shared_ptr<StatusController> controller) {
    m_controller = std::move(controller);
}

void QuiltWorker::report(const QString& message, Status::State state, int value) {
    WorkerJob::report(*m_controller, message, state, value);
}

void QuiltWorker::fail(const QString& reason) {
    WorkerJob::reportFailure(*m_controller, "QuiltWorker", reason);
    emit error(reason);
}

void QuiltWorker::onStarted() {
    // bad_alloc derives from std::exception, so its handler has to come first to give its own
    // message.
    try {
        run();
    } catch (const std::bad_alloc&) {
        fail(tr("Not enough memory for the quilt"));
    } catch (const std::exception& e) {
        fail(tr("The quilt failed: %1").arg(e.what()));
    }
    emit finished();
}

void QuiltWorker::run() {
    report(tr("Initialization"), Status::Initial, 100);
    if (m_inputFiles.isEmpty())
        return fail(tr("There are no views for the quilt"));
    // Checked before any view is opened; Quilt::block divides by the column count.
    if (m_rows == 0 || m_cols == 0 || m_blockWidth == 0 || m_blockHeight == 0)
        return fail(tr("The quilt needs at least one row and one column of blocks of at least one pixel"));

    // The quilt's colours are those of the views it shows.
    const ColourProfile space = PrintSpace::of(m_inputFiles.mid(0, qsizetype(m_rows) * m_cols));
    // The provider gets the whole list, though the space came from the first rows x cols files;
    // Quilt stops at the same number.
    Quilt quilt(std::make_unique<FileImageProvider>(m_inputFiles, FileImageProvider::None, space), m_layout,
                m_rows, m_cols, m_blockWidth, m_blockHeight);
    quilt.setStatusController(m_controller);
    Image image = quilt.generate();
    // Tested before the error string, since an interrupted quilt is incomplete yet carries no
    // error and would otherwise be saved.
    if (m_controller->isInterrupted())
        return report(tr("Interrupted"), Status::Interrupted);
    if (!quilt.errorString().isEmpty())
        return fail(quilt.errorString());

    report(tr("Writing image to disk"), Status::Initial, 100);
    image.setDepth(8);
    // With the controller a cancel during the encoding keeps the file untouched.
    Image::SaveOptions options;
    // The same space the views were read into, so that the profile matches the pixels.
    options.profile = space;
    switch (WorkerJob::save(image, m_outputFile, m_controller, options)) {
    case WorkerJob::SaveResult::Saved:
        emit imageSaved(m_outputFile);
        return report(tr("Process completed"), Status::Completed);
    case WorkerJob::SaveResult::Interrupted: return report(tr("Interrupted"), Status::Interrupted);
    // The reason for a failed save is read from the image, not from the quilt.
    case WorkerJob::SaveResult::Failed: return fail(image.errorString());
    }
}
