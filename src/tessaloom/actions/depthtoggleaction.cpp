#include "tessaloom/actions/depthtoggleaction.h"

#include "tessaloom/actions/depthpipelines.h"
#include "tessaloom/actions/imagefit.h"
#include "tessaloom/actions/runningjobs.h"

#include "common/status.h"
#include "common/statuscontroller.h"
#include "data/filedata.h"

#include <QIcon>

DepthToggleAction::DepthToggleAction(QObject* parent)
    : QAction(parent)
    , statusController(std::make_shared<StatusController>()) {
    setObjectName(QStringLiteral("depthViewToggleAction"));
    setIcon(QIcon::fromTheme(QStringLiteral("depth-view")));
    setToolTip(tr("Generate depth map"));
    setCheckable(true);
    connect(this, &QAction::toggled, this, [this](bool checked) {
        if (!checked)
            cancelGeneration();
    });
}

DepthToggleAction::~DepthToggleAction() {
    disconnect(this, nullptr, nullptr, nullptr);
    statusController->interrupt();
    currentFile.reset();
}

bool DepthToggleAction::isDepthMapReady(const std::shared_ptr<FileData>& file) {
    return file && file->isDepthThumbnailGenerated();
}

void DepthToggleAction::cancelGeneration() {
    statusController->interrupt();
    if (!currentFile)
        return;
    currentFile.reset();
    emit generationCancelled();
}

void DepthToggleAction::process(const std::shared_ptr<FileData>& file) {
    if (!file || file->isDepthThumbnailGenerated())
        return;
    cancelGeneration();

    auto controller = std::make_shared<StatusController>();
    statusController = controller;
    // Earlier controllers stay connected: a superseded job's last reports are relayed too.
    connect(controller.get(), &StatusController::status, this,
            [this](const Status& status) { emit statusUpdate(status); });
    emit generationStarted();
    currentFile = file;

    const QSize previewSize(ImageFit::PREVIEW_SIDE, ImageFit::PREVIEW_SIDE);
    QFuture<DepthProcessor::Outcome> job = DepthPipelines::instance().runDepth(controller, file, previewSize);
    // Counted, so that closing the window stops the job and waits for it.
    RunningJobs::instance().add(QFuture<void>(job), {controller});
    job.then(this, [this, file, controller](const DepthProcessor::Outcome& outcome) {
        // The job must still be this action's: the same view asked again runs under a new controller.
        if (file != currentFile || controller != statusController)
            return;
        if (!outcome) {
            currentFile.reset();
            emit generationFailed(outcome.error());
            return;
        }
        file->beginDataChange();
        file->setDepthThumbnail(outcome->depthThumbBlob);
        file->setDepthImage(outcome->depthPreviewBlob);
        file->setDepthThumbnailGenerated(true);
        file->endDataChange();
        currentFile.reset();
        emit generationCompleted(file);
    });
}
