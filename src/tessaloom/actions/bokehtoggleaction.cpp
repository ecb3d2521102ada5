#include "tessaloom/actions/bokehtoggleaction.h"

#include "tessaloom/actions/depthpipelines.h"
#include "tessaloom/actions/imagefit.h"
#include "tessaloom/actions/runningjobs.h"

#include "common/status.h"
#include "common/statuscontroller.h"
#include "data/filedata.h"

#include <QIcon>

namespace {
constexpr float SMALLEST_BLUR = 0.0001f;
} // namespace

BokehToggleAction::BokehToggleAction(QObject* parent)
    : QAction(parent)
    , statusController(std::make_shared<StatusController>()) {
    setObjectName(QStringLiteral("focusViewToggleAction"));
    setIcon(QIcon::fromTheme(QStringLiteral("depth-of-field-2")));
    setToolTip(tr("Refocus image"));
    setCheckable(true);
    connect(this, &QAction::toggled, this, [this](bool checked) {
        if (!checked)
            cancelGeneration();
    });
}

// A running job goes on to its end; its continuations die with the action.
BokehToggleAction::~BokehToggleAction() = default;

bool BokehToggleAction::isBokehReady(const std::shared_ptr<FileData>& file) const {
    return file && file->isBokehImageGenerated();
}

void BokehToggleAction::cancelGeneration() {
    statusController->interrupt();
    if (!currentFile)
        return;
    currentFile.reset();
    emit generationCancelled();
}

bool BokehToggleAction::isCurrent(const std::shared_ptr<FileData>& file,
                                  const std::shared_ptr<StatusController>& controller) const {
    return controller == statusController && file == currentFile;
}

void BokehToggleAction::process(std::shared_ptr<FileData> file, QPointF normalizedPoint, float blurAmount) {
    if (!file || file->isBokehImageGenerated() || blurAmount < SMALLEST_BLUR)
        return;
    cancelGeneration();

    auto controller = std::make_shared<StatusController>();
    statusController = controller;
    connect(controller.get(), &StatusController::status, this,
            [this](const Status& status) { emit statusUpdate(status); });
    emit generationStarted();
    currentFile = file;

    const QSize previewSize(ImageFit::PREVIEW_SIDE, ImageFit::PREVIEW_SIDE);
    BokehProcessor::Futures futures =
        DepthPipelines::instance().runBokeh(controller, normalizedPoint, blurAmount, file, previewSize);
    // Counted, so that closing the window stops the job and waits for it.
    RunningJobs::instance().add(QFuture<void>(futures.depthFuture), {controller});
    RunningJobs::instance().add(QFuture<void>(futures.bokehFuture), {controller});

    // The depth map is kept even when the job was superseded meanwhile.
    futures.depthFuture.then(this, [this, file, controller](const BokehProcessor::Outcome& outcome) {
        if (outcome) {
            if (!file->isDepthThumbnailGenerated()) {
                file->beginDataChange();
                file->setDepthThumbnail(outcome->thumbBlob);
                file->setDepthImage(outcome->preview);
                file->setDepthThumbnailGenerated(true);
                file->endDataChange();
            }
            return;
        }
        if (!isCurrent(file, controller))
            return;
        currentFile.reset();
        emit generationFailed(outcome.error());
    });

    futures.bokehFuture.then(this, [this, file, controller](const BokehProcessor::Outcome& outcome) {
        if (!isCurrent(file, controller))
            return;
        if (!outcome) {
            currentFile.reset();
            emit generationFailed(outcome.error());
            return;
        }
        file->beginDataChange();
        file->setBokehThumbnail(outcome->thumbBlob);
        file->setBokehImage(outcome->preview);
        file->setBokehImageGenerated(true);
        file->endDataChange();
        currentFile.reset();
        emit generationCompleted(file);
    });
}
