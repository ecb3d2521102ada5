#pragma once

#include "render/cameracontroller.h"
#include "render/renderer.h"
#include "render/scenefactory.h"

#include "common/statuscontroller.h"

#include <QImage>
#include <QObject>

#include <memory>

class FileImageDriver;

// Renders the simulation scene into images without a widget, one blocking call per image.
// Created on the GUI thread; render runs on a job's worker thread while the path tracer
// works on its own threads. An interruption of the status controller cancels the session
// at once and render returns a null image.
class FileImageRenderer final : public QObject {
    Q_OBJECT
public:
    explicit FileImageRenderer(QObject* parent = nullptr);
    ~FileImageRenderer() override;

    void setupScene(std::unique_ptr<SceneFactory> sceneFactory);
    void setSamples(unsigned short samples);

    // An upright width x height RGB888 image; null when the job was interrupted or the
    // session delivered no frame of that size.
    QImage render(int width, int height);

    std::shared_ptr<CameraController> cameraController() const;
    void setCameraController(std::shared_ptr<CameraController> cameraController);
    std::shared_ptr<StatusController> statusController() const { return m_statusController; }
    void setStatusController(std::shared_ptr<StatusController> statusController);

private:
    void connectStatusController();
    void disconnectStatusController();
    void onStatus(const Status& status);
    void onInterrupted();

    std::unique_ptr<Renderer> m_renderer;
    FileImageDriver* m_driver = nullptr;
    std::shared_ptr<StatusController> m_statusController;
};
