/*
 * Produces one still image per call by running a non-interactive Renderer and reading the picture
 * from its driver. render drops the driver's old frame, restarts at the requested size, waits for
 * the session and only then draws and fetches the image. The status controller is shared with the
 * renderer, and its interruption reaches cancel while render is blocked.
 */
#include "render/fileimagerenderer.h"

#include "render/fileimagedriver.h"

FileImageRenderer::FileImageRenderer(QObject* parent)
    : QObject(parent)
    , m_statusController(std::make_shared<StatusController>()) {
    m_renderer = std::make_unique<Renderer>([this] {
        auto driver = std::make_unique<FileImageDriver>();
        // Only observes the driver, whose ownership goes to the caller of the factory; each run of
        // the factory replaces the pointer.
        m_driver = driver.get();
        return driver;
    });
    m_renderer->setInteractiveMode(false);
    m_renderer->setStatusController(m_statusController);
    connectStatusController();
}

FileImageRenderer::~FileImageRenderer() {
    // The signals are cut first, because their slots call into m_renderer, which is freed below.
    disconnectStatusController();
    m_statusController.reset();
    m_renderer.reset();
}

void FileImageRenderer::setupScene(std::unique_ptr<SceneFactory> sceneFactory) {
    m_renderer->setupScene(std::move(sceneFactory));
}

void FileImageRenderer::setSamples(unsigned short samples) { m_renderer->setSamples(samples); }

QImage FileImageRenderer::render(int width, int height) {
    if (m_statusController->isInterrupted())
        return {};
    // A render that delivers no frame must not hand back the previous one.
    m_driver->discardFrame();
    m_renderer->restart(width, height);
    m_renderer->render();
    // An interruption raised before the session started found nothing to cancel.
    if (m_statusController->isInterrupted())
        m_renderer->cancel();
    m_renderer->wait();
    // Asked again because an interruption may arrive during the wait, when the frame may be
    // unfinished.
    if (m_statusController->isInterrupted())
        return {};
    m_renderer->draw();
    QImage image = m_driver->getImage();
    // A null QImage measures 0 x 0, so this also catches a session that delivered nothing.
    if (image.size() != QSize(width, height))
        return {};
    return image;
}

std::shared_ptr<CameraController> FileImageRenderer::cameraController() const {
    return m_renderer->cameraController();
}

void FileImageRenderer::setCameraController(std::shared_ptr<CameraController> cameraController) {
    m_renderer->setCameraController(std::move(cameraController));
}

void FileImageRenderer::setStatusController(std::shared_ptr<StatusController> statusController) {
    if (statusController == m_statusController && statusController)
        return;
    // Has to come before the assignment, since it finds the sender through m_statusController.
    disconnectStatusController();
    m_statusController =
        statusController ? std::move(statusController) : std::make_shared<StatusController>();
    m_renderer->setStatusController(m_statusController);
    connectStatusController();
}

void FileImageRenderer::connectStatusController() {
    if (!m_statusController)
        return;
    // With the default connection type, a status emitted on another thread is queued to this
    // object's thread.
    connect(m_statusController.get(), &StatusController::status, this, &FileImageRenderer::onStatus);
    // Direct: the cancel button's thread stops the session while the worker waits in render.
    connect(m_statusController.get(), &StatusController::interrupted, this, &FileImageRenderer::onInterrupted,
            Qt::DirectConnection);
}

void FileImageRenderer::disconnectStatusController() {
    if (m_statusController)
        disconnect(m_statusController.get(), nullptr, this, nullptr);
}

void FileImageRenderer::onStatus(const Status& status) {
    if (status.isInterrupted())
        m_renderer->cancel();
}

void FileImageRenderer::onInterrupted() { m_renderer->cancel(); }
