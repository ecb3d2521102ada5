#pragma once

#include "data/filedata.h"

#include <QObject>
#include <QString>

#include <memory>

class DepthToggleAction;
class Status;
class StatusMessagePlugin;
class ThumbListViewMediator;

// Ties the depth toggle to the thumbnail preview: shows the current view's stored
// depth map, or starts a job for it and shows its progress in the status overlay.
// A failure stays readable until the next job, another view or unchecking the
// toggle. Owns none of the joined objects. GUI thread only.
class DepthViewMediator final : public QObject {
    Q_OBJECT
public:
    DepthViewMediator(DepthToggleAction* action, ThumbListViewMediator* thumbListViewMediator,
                      StatusMessagePlugin* statusMessagePlugin, QObject* parent = nullptr);
    ~DepthViewMediator() override;

public slots:
    void onActionToggled(bool checked);
    void onCurrentFileChanged(std::shared_ptr<FileData> file);
    void onGenerationStarted();
    void onGenerationCompleted(std::shared_ptr<FileData> file);
    void onGenerationFailed(const QString& error);
    void onGenerationCancelled();
    void onStatusUpdate(const Status& status);
    void onCurrentFileDepthReady(std::shared_ptr<FileData> file);

private:
    void showOrStart();
    void clearFailure();

    DepthToggleAction* action;
    ThumbListViewMediator* thumbListViewMediator;
    StatusMessagePlugin* statusMessagePlugin;
    std::shared_ptr<FileData> currentFile;
    QString failureText; // the failure on screen; empty when none
};
