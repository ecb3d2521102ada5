#include "tessaloom/gui/overlays/bokehviewmediator.h"

#include "tessaloom/actions/bokehtoggleaction.h"
#include "tessaloom/actions/viewbatchaction.h"
#include "tessaloom/gui/overlays/bokehplugin.h"
#include "tessaloom/gui/overlays/statusmessageplugin.h"
#include "tessaloom/gui/views/defaultimagefilter.h"
#include "tessaloom/gui/views/thumblistviewmediator.h"

#include "common/status.h"
#include "data/filedata.h"
#include "data/projectdata.h"

#include <QAction>

BokehViewMediator::BokehViewMediator(BokehPlugin* focusPlugin, BokehToggleAction* action,
                                     ThumbListViewMediator* thumbListViewMediator,
                                     StatusMessagePlugin* statusMessagePlugin, BokehPlugin* bokehPlugin,
                                     DefaultImageFilter* previewFilter, QObject* parent)
    : QObject(parent)
    , action(action)
    , focusPlugin(focusPlugin)
    , thumbListViewMediator(thumbListViewMediator)
    , statusMessagePlugin(statusMessagePlugin)
    , bokehPlugin(bokehPlugin)
    , previewFilter(previewFilter) {
    connect(action, &QAction::toggled, this, &BokehViewMediator::onActionToggled);
    connect(action, &BokehToggleAction::generationStarted, this, &BokehViewMediator::onGenerationStarted);
    connect(action, &BokehToggleAction::generationCompleted, this, &BokehViewMediator::onGenerationCompleted);
    connect(action, &BokehToggleAction::generationFailed, this, &BokehViewMediator::onGenerationFailed);
    connect(action, &BokehToggleAction::generationCancelled, this, &BokehViewMediator::onGenerationCancelled);
    connect(action, &BokehToggleAction::statusUpdate, this, &BokehViewMediator::onStatusUpdate);
    connect(thumbListViewMediator, &ThumbListViewMediator::currentFileChanged, this,
            &BokehViewMediator::onCurrentFileChanged);
    connect(focusPlugin, &BokehPlugin::focusParametersChanged, this,
            &BokehViewMediator::onFocusParametersChanged);
    connect(bokehPlugin, &BokehPlugin::controlsToggled, this,
            [this](bool enabled) { this->previewFilter->setSingleCellMode(enabled); });
}

BokehViewMediator::~BokehViewMediator() = default;

void BokehViewMediator::setModel(const std::shared_ptr<ProjectData>& model) { projectData = model; }

void BokehViewMediator::getFocusParametersFromModel(QPointF& normalizedPoint, float& blurAmount) const {
    ViewBatchAction::FocusParameters parameters;
    if (projectData)
        parameters = ViewBatchAction::focusParameters(*projectData);
    normalizedPoint = parameters.point;
    blurAmount = parameters.blurAmount;
}

void BokehViewMediator::showOrStart() {
    if (action->isBokehReady(currentFile)) {
        thumbListViewMediator->setPreviewMode(REFOCUSED);
        return;
    }
    QPointF point;
    float blur = 0.0f;
    getFocusParametersFromModel(point, blur);
    thumbListViewMediator->setPreviewMode(NORMAL);
    action->process(currentFile, point, blur);
}

void BokehViewMediator::clearFailure() {
    if (failureText.isEmpty())
        return;
    if (statusMessagePlugin->message() == failureText)
        statusMessagePlugin->setEnabled(false);
    failureText.clear();
}

void BokehViewMediator::onActionToggled(bool checked) {
    if (!checked) {
        bokehPlugin->setEnabled(false);
        clearFailure();
    } else if (!currentFile) {
        thumbListViewMediator->setPreviewMode(REFOCUSED);
    } else {
        showOrStart();
    }
    for (QAction* toolAction : bokehPlugin->getActions()) {
        toolAction->setVisible(checked);
        if (checked && toolAction->isCheckable() && toolAction->isChecked())
            bokehPlugin->setEnabled(true);
    }
}

void BokehViewMediator::onCurrentFileChanged(std::shared_ptr<FileData> file) {
    if (file == currentFile)
        return;
    action->cancelGeneration();
    clearFailure();
    currentFile = std::move(file);
    if (action->isChecked() && currentFile)
        showOrStart();
}

void BokehViewMediator::onFocusParametersChanged(QPointF normalizedPoint, float blurRadius) {
    if (!currentFile)
        return;
    action->cancelGeneration();
    clearFailure();
    action->process(currentFile, normalizedPoint, blurRadius);
}

void BokehViewMediator::onGenerationStarted() {
    // The new job's progress replaces a failure still on screen.
    if (!failureText.isEmpty() && statusMessagePlugin->message() == failureText)
        statusMessagePlugin->setMessage(QString());
    failureText.clear();
    statusMessagePlugin->setEnabled(true);
}

void BokehViewMediator::onStatusUpdate(const Status& status) {
    if (status.getState() != Status::Initial && status.getState() != Status::Running)
        return;
    const int percent = status.getValue();
    const QString text = percent >= 1 && percent <= 99 ? tr("%1 %2%").arg(status.getMessage()).arg(percent)
                                                       : status.getMessage();
    statusMessagePlugin->setMessage(text);
}

void BokehViewMediator::onGenerationCompleted(std::shared_ptr<FileData> file) {
    statusMessagePlugin->setEnabled(false);
    if (action->isChecked() && file == currentFile)
        thumbListViewMediator->setPreviewMode(REFOCUSED);
}

void BokehViewMediator::onGenerationFailed(QString error) {
    failureText = tr("Focus processing failed: %1").arg(error);
    statusMessagePlugin->setMessage(failureText);
    statusMessagePlugin->setEnabled(true);
}

void BokehViewMediator::onGenerationCancelled() { statusMessagePlugin->setEnabled(false); }
