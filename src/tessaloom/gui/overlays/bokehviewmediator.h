#pragma once

#include "data/filedata.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <memory>

class BokehPlugin;
class BokehToggleAction;
class DefaultImageFilter;
class ProjectData;
class Status;
class StatusMessagePlugin;
class ThumbListViewMediator;

// Ties the refocus toggle to the thumbnail preview: shows the current view's stored
// refocused image or starts a job with the project's focus point and blur, restarts
// it when the focus tool moves, shows the focus tool's controls with the toggle and
// keeps the print preview at one cell while the focus tool is on. A failure stays
// readable until the next job, another view or unchecking the toggle. Owns none of
// the joined objects. GUI thread only.
class BokehViewMediator final : public QObject {
    Q_OBJECT
public:
    BokehViewMediator(BokehPlugin* focusPlugin, BokehToggleAction* action,
                      ThumbListViewMediator* thumbListViewMediator, StatusMessagePlugin* statusMessagePlugin,
                      BokehPlugin* bokehPlugin, DefaultImageFilter* previewFilter, QObject* parent = nullptr);
    ~BokehViewMediator() override;

    void setModel(const std::shared_ptr<ProjectData>& model);
    std::shared_ptr<ProjectData> model() const { return projectData; }
    void getFocusParametersFromModel(QPointF& normalizedPoint, float& blurAmount) const;

public slots:
    void onActionToggled(bool checked);
    void onCurrentFileChanged(std::shared_ptr<FileData> file);
    void onGenerationStarted();
    void onGenerationCompleted(std::shared_ptr<FileData> file);
    void onGenerationFailed(QString error);
    void onGenerationCancelled();
    void onFocusParametersChanged(QPointF normalizedPoint, float blurRadius);
    void onStatusUpdate(const Status& status);

private:
    void showOrStart();
    void clearFailure();

    BokehToggleAction* action;
    BokehPlugin* focusPlugin;
    ThumbListViewMediator* thumbListViewMediator;
    StatusMessagePlugin* statusMessagePlugin;
    BokehPlugin* bokehPlugin;
    DefaultImageFilter* previewFilter;
    std::shared_ptr<FileData> currentFile;
    std::shared_ptr<ProjectData> projectData;
    QString failureText; // the failure on screen; empty when none
};
