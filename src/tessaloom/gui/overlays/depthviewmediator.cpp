#include "tessaloom/gui/overlays/depthviewmediator.h"

#include "tessaloom/actions/depthtoggleaction.h"
#include "tessaloom/gui/overlays/statusmessageplugin.h"
#include "tessaloom/gui/views/thumblistviewmediator.h"

#include "common/status.h"
#include "data/filedata.h"

DepthViewMediator::DepthViewMediator(DepthToggleAction* action, ThumbListViewMediator* thumbListViewMediator,
                                     StatusMessagePlugin* statusMessagePlugin, QObject* parent)
    : QObject(parent)
    , action(action)
    , thumbListViewMediator(thumbListViewMediator)
    , statusMessagePlugin(statusMessagePlugin) {
    connect(action, &QAction::toggled, this, &DepthViewMediator::onActionToggled);
    connect(action, &DepthToggleAction::generationStarted, this, &DepthViewMediator::onGenerationStarted);
    connect(action, &DepthToggleAction::generationCompleted, this, &DepthViewMediator::onGenerationCompleted);
    connect(action, &DepthToggleAction::generationFailed, this, &DepthViewMediator::onGenerationFailed);
    connect(action, &DepthToggleAction::generationCancelled, this, &DepthViewMediator::onGenerationCancelled);
    connect(action, &DepthToggleAction::statusUpdate, this, &DepthViewMediator::onStatusUpdate);
    connect(thumbListViewMediator, &ThumbListViewMediator::currentFileChanged, this,
            &DepthViewMediator::onCurrentFileChanged);
    connect(thumbListViewMediator, &ThumbListViewMediator::currentFileDepthReady, this,
            &DepthViewMediator::onCurrentFileDepthReady);
}

DepthViewMediator::~DepthViewMediator() = default;

void DepthViewMediator::showOrStart() {
    if (DepthToggleAction::isDepthMapReady(currentFile)) {
        thumbListViewMediator->setPreviewMode(DEPTH);
        return;
    }
    thumbListViewMediator->setPreviewMode(NORMAL);
    action->process(currentFile);
}

// The idle action announces nothing, so the failure text is taken down here.
void DepthViewMediator::clearFailure() {
    if (failureText.isEmpty())
        return;
    // The overlay is shared: a text written since by the refocus side is left up.
    if (statusMessagePlugin->message() == failureText)
        statusMessagePlugin->setEnabled(false);
    failureText.clear();
}

void DepthViewMediator::onActionToggled(bool checked) {
    if (!checked) {
        clearFailure();
        return;
    }
    if (currentFile)
        showOrStart();
}

void DepthViewMediator::onCurrentFileChanged(std::shared_ptr<FileData> file) {
    if (file == currentFile)
        return;
    action->cancelGeneration();
    clearFailure();
    currentFile = std::move(file);
    if (action->isChecked() && currentFile)
        showOrStart();
}

void DepthViewMediator::onCurrentFileDepthReady(std::shared_ptr<FileData> file) {
    if (!action->isChecked() || file != currentFile)
        return;
    action->cancelGeneration();
    // The map came from elsewhere (a batch): show it.
    thumbListViewMediator->setPreviewMode(DEPTH);
}

void DepthViewMediator::onGenerationStarted() {
    // The new job's progress replaces a failure still on screen.
    if (!failureText.isEmpty() && statusMessagePlugin->message() == failureText)
        statusMessagePlugin->setMessage(QString());
    failureText.clear();
    statusMessagePlugin->setEnabled(true);
}

void DepthViewMediator::onStatusUpdate(const Status& status) {
    statusMessagePlugin->setMessage(status.getMessage());
}

void DepthViewMediator::onGenerationCompleted(std::shared_ptr<FileData> file) {
    statusMessagePlugin->setEnabled(false);
    if (action->isChecked() && file == currentFile)
        thumbListViewMediator->setPreviewMode(DEPTH);
}

void DepthViewMediator::onGenerationFailed(const QString& error) {
    failureText = tr("Depth map generation failed: %1").arg(error);
    statusMessagePlugin->setMessage(failureText);
    statusMessagePlugin->setEnabled(true);
}

void DepthViewMediator::onGenerationCancelled() { statusMessagePlugin->setEnabled(false); }
