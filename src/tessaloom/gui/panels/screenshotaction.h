#pragma once

#include "tessaloom/actions/fileimageofflinerender.h"

#include "common/observer.h"

#include <QAction>
#include <QString>

#include <memory>

class CameraController;
class ProjectData;
class SimulationMediator;

// Renders the simulated print offline from the live view's camera pose, at a
// size chosen in a dialog, into a JPEG, PNG or TIFF file, as one image or a
// red-cyan anaglyph. The job runs on the pool while the live render pauses.
// Lives in the simulation view's toolbar; GUI thread only.
class ScreenshotAction final : public QAction, public Observer<ProjectData> {
    Q_OBJECT
public:
    explicit ScreenshotAction(QWidget* parent);

    void setModel(const std::shared_ptr<ProjectData>& model) override { m_project = model; }
    void setSimulationMediator(std::shared_ptr<SimulationMediator> mediator);
    void setCameraController(std::shared_ptr<CameraController> camera) { m_camera = std::move(camera); }
    // Makes the offline render of each job; the real renderer unless a test says otherwise.
    void setRenderFactory(FileImageOfflineRender::Factory factory) { m_renderFactory = std::move(factory); }

    void execute();
    bool validate();
    bool displayDataInputDialog();
    QString displayFileSelectionDialog();
    void createScreenshot(const QString& path);

private:
    QWidget* parentWidget() const;

    std::shared_ptr<ProjectData> m_project;
    std::shared_ptr<SimulationMediator> m_mediator;
    std::shared_ptr<CameraController> m_camera;
    FileImageOfflineRender::Factory m_renderFactory;
};
