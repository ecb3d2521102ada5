#pragma once

#include "common/observer.h"

#include <QAction>
#include <QString>

#include <memory>

class FilesData;
class ProjectData;
class QuiltViewModel;
class QuiltWorkerPayload;
class ThumbListView;

// "Export quilt...": the views selected in the thumbnail strip, in selection
// order, or else every enabled view, laid out as one PNG grid of equal blocks.
// Opens the quilt dialog on them, asks for the file and runs the quilt worker
// on the pool under "Generating quilt"; a failure shows in one "Error" box.
// GUI thread only; the job counts among the running jobs.
class OpenQuiltWindowAction final : public QAction, public Observer<ProjectData> {
    Q_OBJECT
public:
    // The payload carries rows and columns in 8 bits.
    static constexpr int MaxGridSide = 255;

    explicit OpenQuiltWindowAction(QWidget* parent);

    void setModel(const std::shared_ptr<ProjectData>& project) override { m_project = project; }
    void setThumbListView(ThumbListView* view) { m_thumbListView = view; }

    void execute();
    QString selectOutputFile();
    void createQuilt(const std::shared_ptr<QuiltViewModel>& model, const QString& outputFile);

    // The selected views in selection order, disabled ones included, or else
    // every enabled view of the project in list order.
    static std::shared_ptr<FilesData> chooseViews(const ProjectData& project, const ThumbListView& strip);
    static QuiltWorkerPayload createPayload(const QuiltViewModel& model, const QString& outputFile);

signals:
    // A quilt job has been started.
    void actionExecuted();

private:
    QWidget* parentWidget() const;
    // Shows the error and refuses a grid the payload cannot carry.
    bool checkGrid(const QuiltViewModel& model);

    std::shared_ptr<ProjectData> m_project;
    ThumbListView* m_thumbListView = nullptr;
};
