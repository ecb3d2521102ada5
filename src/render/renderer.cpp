#include "render/renderer.h"

#include "render/devicefactory.h"

#include "common/statusbuilder.h"

#include "cycles/scene/camera.h"
#include "cycles/scene/geometry.h"
#include "cycles/scene/object.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
constexpr int SettleDelayMs = 200;

int previewSide(int side) { return side > 7 ? side >> 2 : 1; }
} // namespace

Renderer::Renderer(DisplayDriverFactory displayDriverFactory, QObject* parent)
    : QObject(parent)
    , m_displayDriverFactory(std::move(displayDriverFactory))
    , m_cameraController(std::make_shared<CameraController>())
    , m_statusController(std::make_shared<StatusController>()) {
    m_restartTimer.setSingleShot(true);
    connect(&m_restartTimer, &QTimer::timeout, this,
            [this] { restartImmediate(m_requestedWidth, m_requestedHeight); });

    m_sessionParams.background = false;
    m_sessionParams.samples = 64;
    m_sessionParams.threads = 0;
    m_sessionParams.use_auto_tile = false;
    m_sessionParams.tile_size = 0;
    m_sessionParams.use_resolution_divider = false;
    m_sessionParams.device = DeviceFactory::deviceInfo();

    initSession();
    setBufferSize(100, 100);

    connectCameraController();
    connectStatusController();
}

Renderer::~Renderer() { tearDownSession(); }

void Renderer::initSession() {
    auto session = std::make_unique<ccl::Session>(m_sessionParams, m_sceneParams);
    std::swap(m_session, session);
    session.reset(); // the previous session, if any, goes after the new one exists
    m_session->set_display_driver(m_displayDriverFactory());
    ccl::Session* current = m_session.get();
    m_session->progress.set_update_callback(
        [this, current] { emit progressUpdated(current->progress.get_progress()); });
}

void Renderer::tearDownSession() {
    if (!m_session)
        return;
    // The camera goes with the session; a controller shared beyond us must not keep it.
    if (m_cameraController)
        m_cameraController->releaseCamera(m_session->scene->camera);
    m_session->progress.set_update_callback({});
    m_session->cancel(false);
    m_session->set_display_driver(nullptr);
    m_session.reset();
}

void Renderer::setInteractiveMode(bool interactive) { m_sessionParams.background = !interactive; }

void Renderer::setSamples(unsigned short samples) { m_sessionParams.samples = samples; }

void Renderer::setupScene(std::unique_ptr<SceneFactory> sceneFactory) {
    m_restartTimer.stop();
    tearDownSession();
    initSession();

    ccl::Scene* scene = m_session->scene.get();
    while (!scene->objects.empty())
        scene->delete_node(scene->objects.back());
    while (!scene->geometry.empty())
        scene->delete_node(scene->geometry.back());
    scene->reset();

    if (sceneFactory)
        sceneFactory->populateScene(scene);
    m_cameraController->setCamera(scene->camera, &scene->mutex);
    adjustViewplaneForAspectRatio(m_requestedWidth, m_requestedHeight);
}

void Renderer::setBufferSize(int width, int height) {
    m_bufferParams.width = m_bufferParams.full_width = width;
    m_bufferParams.height = m_bufferParams.full_height = height;
}

void Renderer::restart(int width, int height) {
    if (m_sessionParams.background) {
        m_requestedWidth = width;
        m_requestedHeight = height;
        setBufferSize(width, height);
        adjustViewplaneForAspectRatio(width, height);
        m_session->reset(m_sessionParams, m_bufferParams);
        return;
    }
    m_restartTimer.stop();
    const int previewWidth = previewSide(width);
    const int previewHeight = previewSide(height);
    setBufferSize(previewWidth, previewHeight);
    m_requestedWidth = width;
    m_requestedHeight = height;
    adjustViewplaneForAspectRatio(previewWidth, previewHeight);
    m_session->reset(m_sessionParams, m_bufferParams);
    m_restartTimer.start(SettleDelayMs);
}

void Renderer::restartImmediate(int width, int height) {
    setBufferSize(width, height);
    adjustViewplaneForAspectRatio(width, height);
    m_session->reset(m_sessionParams, m_bufferParams);
}

void Renderer::render() {
    m_session->reset(m_sessionParams, m_bufferParams);
    m_session->start();
}

void Renderer::pause(bool paused) { m_session->set_pause(paused); }

void Renderer::draw() { m_session->draw(); }

void Renderer::wait() { m_session->wait(); }

void Renderer::cancel() { m_session->cancel(false); }

void Renderer::adjustViewplaneForAspectRatio(int width, int height) {
    if (width < 1 || height < 1)
        return;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    ccl::Scene* scene = m_session->scene.get();
    // The tracer copies the camera under the scene's lock at every reset.
    std::scoped_lock lock(scene->mutex);
    ccl::BoundBox2D& plane = scene->camera->viewplane;
    if (aspect >= 1.0f) {
        plane.left = -aspect;
        plane.right = aspect;
        plane.bottom = -1.0f;
        plane.top = 1.0f;
    } else {
        plane.left = -1.0f;
        plane.right = 1.0f;
        plane.bottom = -1.0f / aspect;
        plane.top = 1.0f / aspect;
    }
}

void Renderer::setCameraController(std::shared_ptr<CameraController> cameraController) {
    if (cameraController == m_cameraController && cameraController)
        return;
    disconnectCameraController();
    // The old controller would move our camera without restarting the session.
    if (m_cameraController)
        m_cameraController->releaseCamera(m_session->scene->camera);
    m_cameraController =
        cameraController ? std::move(cameraController) : std::make_shared<CameraController>();
    connectCameraController();
}

void Renderer::setStatusController(std::shared_ptr<StatusController> statusController) {
    if (statusController == m_statusController && statusController)
        return;
    disconnectStatusController();
    m_statusController =
        statusController ? std::move(statusController) : std::make_shared<StatusController>();
    connectStatusController();
}

void Renderer::connectCameraController() {
    // Direct: the reaction runs on the thread that moved the camera. A job that turns the
    // offline camera from its worker thread thus restarts the session on that thread,
    // in turn with its own restart, render and wait, never concurrently with them.
    if (m_cameraController)
        connect(m_cameraController.get(), &CameraController::cameraUpdated, this, &Renderer::onCameraUpdated,
                Qt::DirectConnection);
}

void Renderer::disconnectCameraController() {
    if (m_cameraController)
        disconnect(m_cameraController.get(), &CameraController::cameraUpdated, this,
                   &Renderer::onCameraUpdated);
}

void Renderer::connectStatusController() {
    if (m_statusController)
        connect(this, &Renderer::progressUpdated, this, &Renderer::onProgressUpdated);
}

void Renderer::disconnectStatusController() {
    disconnect(this, &Renderer::progressUpdated, this, &Renderer::onProgressUpdated);
}

void Renderer::onCameraUpdated() { restart(m_requestedWidth, m_requestedHeight); }

void Renderer::onProgressUpdated(double progress) {
    const double percent = std::round(100.0 * std::clamp(progress, 0.0, 1.0));
    m_statusController->setStatus(
        StatusBuilder::builder()->setValue(static_cast<std::uint8_t>(percent))->build());
}
