#include "tessaloom/actions/screenshotworker.h"

#include "tessaloom/actions/fileimageofflinerender.h"

#include "render/cameracontroller.h"
#include "render/fileimagerenderer.h"
#include "render/imagedenoiser.h"

#include "common/safesavefile.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "common/status.h"
#include "common/statusbuilder.h"
#include "common/statuscontroller.h"

#include <QFileInfo>
#include <QImageWriter>

#include <cmath>

namespace {
bool denoiserSetting() {
    SessionSettings* settings = SessionSettings::instance();
    return !settings || settings->value(SessionProperties::Options::DENOISER_ENABLED, true).toBool();
}
} // namespace

ScreenshotWorker::ScreenshotWorker(std::unique_ptr<FileImageRenderer> renderer,
                                   std::unique_ptr<ImageDenoiser> denoiser, const QString& file,
                                   unsigned short width, unsigned short height,
                                   const ImageRenderingType& renderingType)
    : ScreenshotWorker(std::make_unique<FileImageOfflineRender>(std::move(renderer), std::move(denoiser)),
                       file, width, height, renderingType) {}

ScreenshotWorker::ScreenshotWorker(std::unique_ptr<OfflineRender> render, const QString& file,
                                   unsigned short width, unsigned short height,
                                   const ImageRenderingType& renderingType)
    : m_statusController(std::make_shared<StatusController>())
    , m_innerController(std::make_shared<StatusController>())
    , m_render(std::move(render))
    , m_file(file)
    , m_width(width)
    , m_height(height)
    , m_renderingType(renderingType)
    , m_denoiserEnabled(denoiserSetting()) {}

ScreenshotWorker::~ScreenshotWorker() = default;

void ScreenshotWorker::setStatusController(std::shared_ptr<StatusController> controller) {
    m_statusController = std::move(controller);
}

SimulationFrameRenderer ScreenshotWorker::frameRenderer() const {
    return SimulationFrameRenderer(*m_render, m_innerController, m_statusController, m_statusController);
}

void ScreenshotWorker::report(const QString& message, int state, std::uint8_t value) const {
    m_statusController->setStatus(StatusBuilder::builder()
                                      ->setMessage(message)
                                      ->setState(static_cast<Status::State>(state))
                                      ->setValue(value)
                                      ->build());
}

void ScreenshotWorker::onStarted() {
    m_render->setStatusController(m_innerController);
    const auto connection =
        connect(m_statusController.get(), &StatusController::interrupted, m_innerController.get(),
                &StatusController::interrupt, Qt::DirectConnection);
    // A cancel that came before the connection would otherwise never reach the renderer.
    if (m_statusController->isInterrupted())
        m_innerController->interrupt();

    const SimulationFrameRenderer::Result image =
        m_renderingType == ImageRenderingType::SINGLE_IMAGE ? generateSingleImage() : generateAnaglyph();
    if (!image && image.error() == SimulationFrameRenderer::Stop::Failed) {
        report(SimulationFrameRenderer::renderingFailedMessage(), Status::Failed);
    } else if (!image || m_statusController->isInterrupted()) {
        report(tr("Interrupted"), Status::Interrupted);
    } else {
        report(tr("Writing image to disk"), Status::Initial, 100);
        if (const std::optional<QString> failure = write(*image))
            report(*failure, Status::Failed);
        else
            report(tr("Process completed"), Status::Completed);
    }
    disconnect(connection);
    emit finished();
}

SimulationFrameRenderer::Result ScreenshotWorker::generateSingleImage() const {
    return frameRenderer().single(m_width, m_height, m_denoiserEnabled);
}

// Each eye sits half the eye distance to its side, seen from the camera's distance to the print.
SimulationFrameRenderer::Result ScreenshotWorker::generateAnaglyph() const {
    const double distance = std::fabs(m_render->cameraController()->position().z());
    const double halfEyeAngle = std::atan(0.5 * EyeDistance / distance);
    return frameRenderer().anaglyph(m_width, m_height, m_denoiserEnabled, halfEyeAngle, m_renderingType);
}

std::optional<QString> ScreenshotWorker::write(const QImage& image) const {
    const QString path = QFileInfo(m_file).absoluteFilePath();
    SafeSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return tr("Cannot write the image file \"%1\": %2").arg(path, file.errorString());
    QImageWriter writer(&file, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.write(image)) {
        // A failed write of the file itself says why; the writer only that it failed.
        const QString cause =
            file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
        return tr("Cannot write the image file \"%1\": %2").arg(path, cause);
    }
    if (!file.commit())
        return tr("Cannot write the image file \"%1\": %2").arg(path, file.errorString());
    return std::nullopt;
}
