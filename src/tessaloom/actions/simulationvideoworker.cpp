#include "tessaloom/actions/simulationvideoworker.h"

#include "tessaloom/actions/fileimageofflinerender.h"
#include "tessaloom/actions/simulationvideofiles.h"

#include "render/cameracontroller.h"
#include "render/fileimagerenderer.h"
#include "render/imagedenoiser.h"
#include "video/videoencoder.h"
#include "video/videoreader.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "common/status.h"
#include "common/statusbuilder.h"
#include "common/statuscontroller.h"

#include <QFileInfo>

#include <cmath>

namespace {
bool denoiserSetting() {
    SessionSettings* settings = SessionSettings::instance();
    return !settings || settings->value(SessionProperties::Options::DENOISER_ENABLED, true).toBool();
}
} // namespace

SimulationVideoWorker::SimulationVideoWorker(std::unique_ptr<FileImageRenderer> renderer,
                                             std::unique_ptr<ImageDenoiser> denoiser,
                                             std::unique_ptr<VideoEncoder> encoder, double startAngle,
                                             double angleIncrement, unsigned int frames, double eyeAngle,
                                             unsigned short width, unsigned short height,
                                             const ImageRenderingType& renderingType, bool autoLoad,
                                             const QString& file)
    : SimulationVideoWorker(
          std::make_unique<FileImageOfflineRender>(std::move(renderer), std::move(denoiser)),
          std::move(encoder), startAngle, angleIncrement, frames, eyeAngle, width, height, renderingType,
          autoLoad, file) {}

SimulationVideoWorker::SimulationVideoWorker(std::unique_ptr<OfflineRender> render,
                                             std::unique_ptr<VideoEncoder> encoder, double startAngle,
                                             double angleIncrement, unsigned int frames, double eyeAngle,
                                             unsigned short width, unsigned short height,
                                             const ImageRenderingType& renderingType, bool autoLoad,
                                             const QString& file)
    : m_primaryController(std::make_shared<StatusController>())
    , m_secondaryController(std::make_shared<StatusController>())
    , m_innerController(std::make_shared<StatusController>())
    , m_render(std::move(render))
    , m_encoder(std::move(encoder))
    , m_startAngle(startAngle)
    , m_angleIncrement(angleIncrement)
    , m_frames(frames)
    , m_eyeAngle(eyeAngle)
    , m_width(width)
    , m_height(height)
    , m_renderingType(renderingType)
    , m_autoLoad(autoLoad)
    , m_file(file)
    , m_denoiserEnabled(denoiserSetting()) {}

SimulationVideoWorker::~SimulationVideoWorker() = default;

void SimulationVideoWorker::setPrimaryStatusController(std::shared_ptr<StatusController> controller) {
    m_primaryController = std::move(controller);
}

void SimulationVideoWorker::setSecondaryStatusController(std::shared_ptr<StatusController> controller) {
    m_secondaryController = std::move(controller);
}

bool SimulationVideoWorker::interrupted() const {
    return m_primaryController->isInterrupted() || m_secondaryController->isInterrupted();
}

void SimulationVideoWorker::report(const std::shared_ptr<StatusController>& controller,
                                   const QString& message, int state, std::uint8_t value) const {
    controller->setStatus(StatusBuilder::builder()
                              ->setMessage(message)
                              ->setState(static_cast<Status::State>(state))
                              ->setValue(value)
                              ->build());
}

SimulationFrameRenderer SimulationVideoWorker::frameRenderer() const {
    return SimulationFrameRenderer(*m_render, m_innerController, m_secondaryController, m_primaryController);
}

void SimulationVideoWorker::onStarted() {
    m_render->setStatusController(m_innerController);
    m_encoder->setStatusController(m_secondaryController);
    const auto connection =
        connect(m_primaryController.get(), &StatusController::interrupted, m_innerController.get(),
                &StatusController::interrupt, Qt::DirectConnection);
    if (m_primaryController->isInterrupted())
        m_innerController->interrupt();

    report(m_primaryController, tr("Initialization"), Status::Initial, 100);
    std::optional<Stop> stop = renderFrames();
    if (!stop && !interrupted()) {
        report(m_primaryController, tr("Final stage"), Status::Initial, 100);
        m_encoder->end();
        stop = encoderFailure();
    }
    if (!stop && !interrupted() && m_autoLoad)
        stop = loadGeneratedVideo();
    // The encoder's work folder goes now, not only when the worker is deleted later.
    m_encoder.reset();

    if (stop && stop->state == Status::Failed)
        report(m_primaryController, stop->message, Status::Failed, 0);
    else if (interrupted())
        report(m_primaryController, tr("Interrupted"), Status::Interrupted, 0);
    else
        report(m_primaryController, tr("Process completed"), Status::Completed, 0);
    disconnect(connection);
    emit finished();
}

std::optional<SimulationVideoWorker::Stop> SimulationVideoWorker::encoderFailure() const {
    const QString error = m_encoder->errorString();
    if (error.isEmpty())
        return std::nullopt;
    return Stop{Status::Failed, error};
}

std::optional<SimulationVideoWorker::Stop> SimulationVideoWorker::renderFrames() {
    m_encoder->begin();
    if (std::optional<Stop> failure = encoderFailure())
        return failure;
    CameraController& camera = *m_render->cameraController();
    const CameraController::RotationAxis axis = camera.rotationAxis();
    for (unsigned int i = 0; i < m_frames && !interrupted(); ++i) {
        report(m_primaryController, tr("Rendering image %1 of %2").arg(i + 1).arg(m_frames), Status::Initial,
               static_cast<std::uint8_t>(std::round(i * 100.0 / m_frames)));
        camera.rotate(static_cast<float>(m_startAngle + i * m_angleIncrement), axis);
        const SimulationFrameRenderer::Result frame =
            m_renderingType == ImageRenderingType::SINGLE_IMAGE ? generateSingleImage() : generateAnaglyph();
        // A render that gives nothing uninterrupted would give nothing again: the job fails.
        if (!frame && frame.error() == SimulationFrameRenderer::Stop::Failed)
            return Stop{Status::Failed, SimulationFrameRenderer::renderingFailedMessage()};
        if (!frame || interrupted())
            return std::nullopt;
        m_encoder->addFrame(*frame);
        if (std::optional<Stop> failure = encoderFailure())
            return failure;
    }
    return std::nullopt;
}

SimulationFrameRenderer::Result SimulationVideoWorker::generateSingleImage() const {
    return frameRenderer().single(m_width, m_height, m_denoiserEnabled);
}

SimulationFrameRenderer::Result SimulationVideoWorker::generateAnaglyph() const {
    return frameRenderer().anaglyph(m_width, m_height, m_denoiserEnabled, 0.5 * m_eyeAngle, m_renderingType);
}

std::optional<SimulationVideoWorker::Stop> SimulationVideoWorker::loadGeneratedVideo() {
    report(m_primaryController, tr("Loading video"), Status::Initial, 100);
    report(m_secondaryController, QStringLiteral("%p%"), Status::Initial, 0);
    const std::expected<VideoReader::Frames, QString> frames =
        SimulationVideoFiles::isVideoFile(m_file)
            ? VideoReader::readVideoFile(m_file, m_secondaryController)
            : VideoReader::readImageSequence(SimulationVideoFiles::frameFiles(m_file, m_frames),
                                             m_secondaryController);
    if (!frames) {
        if (interrupted())
            return Stop{Status::Interrupted, frames.error()};
        return Stop{Status::Failed, frames.error()};
    }
    emit videoLoaded(*frames);
    return std::nullopt;
}
