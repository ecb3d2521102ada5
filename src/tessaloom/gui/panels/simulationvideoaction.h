#pragma once

#include "tessaloom/actions/fileimageofflinerender.h"
#include "tessaloom/gui/dialogs/videoparams.h"

#include "common/observer.h"

#include <QAction>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ProjectData;
class SimulationMediator;

// Renders a video of the simulated print as the camera sweeps across the
// sheet's viewing angles: MP4, WebM or a numbered image sequence, each frame
// single or anaglyph. The job runs on the pool under a two-bar progress
// window while the live render pauses; frames read back from the written
// video come out of videoLoaded on the GUI thread. Lives in the simulation
// view's toolbar; GUI thread only.
class SimulationVideoAction final : public QAction, public Observer<ProjectData> {
    Q_OBJECT
public:
    explicit SimulationVideoAction(QWidget* parent);

    void setModel(const std::shared_ptr<ProjectData>& model) override { m_project = model; }
    void setSimulationMediator(std::shared_ptr<SimulationMediator> mediator);
    // Makes the offline render of each job; the real renderer unless a test says otherwise.
    void setRenderFactory(FileImageOfflineRender::Factory factory) { m_renderFactory = std::move(factory); }

    void execute();
    bool validate();
    std::optional<VideoParams> displayDataInputDialog();
    // The output path for a sweep of that many frames; empty when cancelled.
    QString displayFileSelectionDialog(int frames);
    void createVideo(const QString& path, const VideoParams& params);

signals:
    void videoLoaded(std::vector<QImage> frames);

private:
    QWidget* parentWidget() const;
    bool confirmReplacing(const QStringList& files);

    std::shared_ptr<ProjectData> m_project;
    std::shared_ptr<SimulationMediator> m_mediator;
    FileImageOfflineRender::Factory m_renderFactory;
};
