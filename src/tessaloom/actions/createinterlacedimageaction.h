#pragma once

#include "common/observer.h"

#include <QAction>
#include <QString>

#include <memory>

class InterlacerWorkerPayload;
class ProjectData;
class QWidget;

// "Interlace...": checks the print settings, asks where to write the PNG and
// interlaces the enabled views on the global thread pool under a modal,
// cancellable progress dialog (one bar for a single copy, two otherwise).
// With "autoLoadInterlacedImage" on when the run starts, the written file
// becomes the simulation's input image. A failed run shows its reason in one
// "Error" box. GUI thread only; the job is counted among the running jobs.
class CreateInterlacedImageAction final : public QAction, public Observer<ProjectData> {
    Q_OBJECT
public:
    explicit CreateInterlacedImageAction(QWidget* parent);

    void setModel(const std::shared_ptr<ProjectData>& project) override;
    // True when the project passes the interlacing checks; shows every message otherwise.
    bool validate();
    void execute();

    // The job for the project's print as it is now. keepHeight: the setting
    // "interlacerToKeepHeight" (the picture keeps the views' height in pixels).
    static InterlacerWorkerPayload createPayload(const ProjectData& project, const QString& outputFile,
                                                 bool keepHeight);

signals:
    // A job has been started.
    void actionExecuted();

private:
    QWidget* parentWidget() const;

    std::shared_ptr<ProjectData> m_project;
};
