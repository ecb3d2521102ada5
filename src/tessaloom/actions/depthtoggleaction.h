#pragma once

#include "data/filedata.h"

#include <QAction>
#include <QString>

#include <memory>

class Status;
class StatusController;

// The preview toolbar's depth-map toggle: computes one view's depth map at a
// time in the background and stores it in the view. It neither reads nor
// changes what the preview shows; its signals tell the depth view mediator.
// A new request supersedes the running job, whose result is then dropped.
// GUI thread only.
class DepthToggleAction final : public QAction {
    Q_OBJECT
public:
    explicit DepthToggleAction(QObject* parent = nullptr);
    ~DepthToggleAction() override;

    void process(const std::shared_ptr<FileData>& file);
    static bool isDepthMapReady(const std::shared_ptr<FileData>& file);

    std::shared_ptr<FileData> currentJobFile() const { return currentFile; }

signals:
    void generationStarted();
    void generationCompleted(const std::shared_ptr<FileData>& file);
    void generationFailed(const QString& error);
    void generationCancelled();
    void statusUpdate(const Status& status);

public slots:
    void cancelGeneration();

private:
    std::shared_ptr<FileData> currentFile;
    std::shared_ptr<StatusController> statusController;
};
