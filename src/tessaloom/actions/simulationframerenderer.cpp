#include "tessaloom/actions/simulationframerenderer.h"

#include "tessaloom/actions/offlinerender.h"

#include "render/cameracontroller.h"

#include "common/imageutils.h"
#include "common/statusbuilder.h"
#include "common/statuscontroller.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <functional>

// One render or denoise step: its message and how an inner value v (0..100) maps onto the bar.
struct SimulationFrameRenderer::Step {
    QString message;
    std::function<double(double)> value;
};

namespace {
// Passes the inner reports on for the life of one step, in the reporting thread.
class Forwarding final {
public:
    Forwarding(StatusController& inner, const std::shared_ptr<StatusController>& reports,
               const QString& message, std::function<double(double)> value) {
        m_connection = QObject::connect(
            &inner, &StatusController::status, reports.get(),
            [reports = reports.get(), message, value = std::move(value)](const Status& status) {
                const double mapped = std::clamp(std::round(value(status.getValue())), 0.0, 100.0);
                reports->setStatus(StatusBuilder::builder()
                                       ->setState(status.getState())
                                       ->setMessage(message)
                                       ->setDescription(status.getDescription())
                                       ->setValue(static_cast<std::uint8_t>(mapped))
                                       ->build());
            },
            Qt::DirectConnection);
    }
    ~Forwarding() { QObject::disconnect(m_connection); }
    Forwarding(const Forwarding&) = delete;
    Forwarding& operator=(const Forwarding&) = delete;

private:
    QMetaObject::Connection m_connection;
};

std::function<double(double)> share(double scale, double offset) {
    return [scale, offset](double v) { return v * scale + offset; };
}
} // namespace

SimulationFrameRenderer::SimulationFrameRenderer(OfflineRender& render,
                                                 std::shared_ptr<StatusController> inner,
                                                 std::shared_ptr<StatusController> reports,
                                                 std::shared_ptr<StatusController> job)
    : m_render(render)
    , m_inner(std::move(inner))
    , m_reports(std::move(reports))
    , m_job(std::move(job)) {}

QString SimulationFrameRenderer::renderingFailedMessage() { return QObject::tr("Rendering failed"); }

bool SimulationFrameRenderer::interrupted() const {
    return m_job->isInterrupted() || m_inner->isInterrupted();
}

SimulationFrameRenderer::Result SimulationFrameRenderer::render(int width, int height,
                                                                const Step& step) const {
    const Forwarding forwarding(*m_inner, m_reports, step.message, step.value);
    QImage image = m_render.render(width, height);
    // The renderer gives null both when interrupted and when no frame came; the controller tells which.
    if (interrupted())
        return std::unexpected(Stop::Interrupted);
    if (image.isNull())
        return std::unexpected(Stop::Failed);
    return image;
}

SimulationFrameRenderer::Result SimulationFrameRenderer::denoised(const QImage& image,
                                                                  const Step& step) const {
    const Forwarding forwarding(*m_inner, m_reports, step.message, step.value);
    QImage result = m_render.denoise(image);
    if (interrupted())
        return std::unexpected(Stop::Interrupted);
    // The denoiser hands back its input when it fails; a null result is the input's fault.
    return result.isNull() ? image : result;
}

SimulationFrameRenderer::Result SimulationFrameRenderer::single(int width, int height, bool denoise) const {
    const Step renderStep{QObject::tr("Generating image..."), denoise ? share(0.5, 0) : share(1, 0)};
    Result image = render(width, height, renderStep);
    if (!image || !denoise)
        return image;
    return denoised(*image, {QObject::tr("Denoising image..."), share(0.5, 50)});
}

SimulationFrameRenderer::Result SimulationFrameRenderer::anaglyph(int width, int height, bool denoise,
                                                                  double halfEyeAngle,
                                                                  const ImageRenderingType& type) const {
    CameraController& camera = *m_render.cameraController();
    const double rotation = camera.rotation();
    const CameraController::RotationAxis axis = camera.rotationAxis();
    const double renderShare = denoise ? 0.25 : 0.5;

    camera.rotate(static_cast<float>(rotation + halfEyeAngle), axis);
    Result left = render(width, height, {QObject::tr("Generating left image..."), share(renderShare, 0)});
    if (!left)
        return left;
    camera.rotate(static_cast<float>(rotation - halfEyeAngle), axis);
    Result right = render(width, height,
                          {QObject::tr("Generating right image..."), share(renderShare, 100 * renderShare)});
    if (!right)
        return right;
    if (denoise) {
        left = denoised(*left, {QObject::tr("Denoising left image..."), share(0.25, 50)});
        if (!left)
            return left;
        right = denoised(*right, {QObject::tr("Denoising right image..."), share(0.25, 75)});
        if (!right)
            return right;
    }
    if (interrupted())
        return std::unexpected(Stop::Interrupted);
    const QImage leftImage = left->convertToFormat(QImage::Format_RGB32);
    const QImage rightImage = right->convertToFormat(QImage::Format_RGB32);
    if (type == ImageRenderingType::COLOR_ANAGLYPH)
        return ImageUtils::balancedAnaglyph(leftImage, rightImage);
    return ImageUtils::grayAnaglyph(leftImage, rightImage);
}
