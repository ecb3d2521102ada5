#pragma once

#include "render/cameracontroller.h"
#include "render/scenefactory.h"

#include "common/statuscontroller.h"

#include "cycles/session/buffers.h"
#include "cycles/session/display_driver.h"
#include "cycles/session/session.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// Wraps one path-tracing session of the print simulation, replaced at every new scene,
// with the camera controller that moves its camera and the status controller it reports
// progress on. Frames go to a display driver from the owner's factory, one per session.
// Created and used on one thread (the GUI thread); not safe for concurrent use. The
// session renders on threads of its own.
class Renderer final : public QObject {
    Q_OBJECT
public:
    using DisplayDriverFactory = std::function<std::unique_ptr<ccl::DisplayDriver>()>;

    explicit Renderer(DisplayDriverFactory displayDriverFactory, QObject* parent = nullptr);
    ~Renderer() override;

    void setInteractiveMode(bool interactive);
    void setSamples(unsigned short samples);
    void setupScene(std::unique_ptr<SceneFactory> sceneFactory);
    void restart(int width, int height);
    void restartImmediate(int width, int height);
    void render();
    void pause(bool paused);
    void draw();
    void wait();
    void cancel();

    std::shared_ptr<CameraController> cameraController() const { return m_cameraController; }
    std::shared_ptr<StatusController> statusController() const { return m_statusController; }
    void setCameraController(std::shared_ptr<CameraController> cameraController);
    void setStatusController(std::shared_ptr<StatusController> statusController);

signals:
    void progressUpdated(double progress);

private:
    void initSession();
    void tearDownSession();
    void adjustViewplaneForAspectRatio(int width, int height);
    void connectCameraController();
    void disconnectCameraController();
    void connectStatusController();
    void disconnectStatusController();
    void setBufferSize(int width, int height);
    void onCameraUpdated();
    void onProgressUpdated(double progress);

    DisplayDriverFactory m_displayDriverFactory;
    std::shared_ptr<CameraController> m_cameraController;
    std::shared_ptr<StatusController> m_statusController;
    ccl::SessionParams m_sessionParams;
    ccl::SceneParams m_sceneParams;
    ccl::BufferParams m_bufferParams;
    std::unique_ptr<ccl::Session> m_session;
    QTimer m_restartTimer;
    int m_requestedWidth = 100;
    int m_requestedHeight = 100;
};
