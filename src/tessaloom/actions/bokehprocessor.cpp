#include "tessaloom/actions/bokehprocessor.h"

#include "tessaloom/actions/depthprocessor.h"
#include "tessaloom/actions/imagefit.h"
#include "tessaloom/actions/settledfuture.h"

#include "common/config.h"
#include "common/imageutils.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "common/threadutils.h"
#include "depth/bokehutils.h"
#include "viewdecoder/viewdecoder.h"

#include <QFuture>
#include <QPromise>

#include <algorithm>
#include <utility>

namespace {
using Outcome = BokehProcessor::Outcome;

constexpr float MAX_BLUR_RATIO = 0.02f;
constexpr int FOCUS_BLOCK_RADIUS = 2;

const QString DEPTH_STAGE = "Depth estimation";
const QString REFOCUS_STAGE = "Refocus";

QFuture<Outcome> readyError(const QString& error) {
    return QtFuture::makeReadyValueFuture(Outcome(std::unexpected(error)));
}

// The focus point as a pixel of a side of `length` pixels; NaN counts as 0.
int focusIndex(double fraction, int length) {
    float clamped = float(fraction);
    clamped = clamped >= 0.0f ? std::min(clamped, 1.0f) : 0.0f;
    return std::clamp(int(clamped * float(length)), 0, length - 1);
}

// Mean depth of the 5 x 5 block around the focus pixel, edge pixels repeated.
float focusMean(const QImage& depth, int column, int row) {
    const QImage grey = depth.convertToFormat(QImage::Format_Grayscale8);
    float sum = 0.0f;
    for (int dy = -FOCUS_BLOCK_RADIUS; dy <= FOCUS_BLOCK_RADIUS; ++dy) {
        const uchar* line = grey.constScanLine(std::clamp(row + dy, 0, grey.height() - 1));
        for (int dx = -FOCUS_BLOCK_RADIUS; dx <= FOCUS_BLOCK_RADIUS; ++dx)
            sum += float(line[std::clamp(column + dx, 0, grey.width() - 1)]) / 255.0f;
    }
    return sum / 25.0f;
}

// Read at every refocus, from the file, so that a changed option counts at once.
int blurPasses() {
    SessionSettings settings(Config::getSettingsFile(), nullptr);
    return std::max(1, settings.value(SessionProperties::Options::BOKEH_QUALITY).toInt());
}

QFuture<Outcome> runBokehStage(const QImage& image, const QImage& depth, const BokehProcessor::Params& params,
                               const std::shared_ptr<StatusController>& controller) {
    if (depth.isNull())
        return readyError("The depth map is empty");

    const int column = focusIndex(params.focusX, depth.width());
    const int row = focusIndex(params.focusY, depth.height());
    BokehUtils::Settings settings;
    settings.focusDepth = 1.0f - focusMean(depth, column, row);
    settings.blurAmount = params.blurAmount;
    settings.maxBlurRatio = MAX_BLUR_RATIO;
    settings.passes = blurPasses();

    return BokehUtils::blurAsync(controller, image, depth, settings)
        .then(QtFuture::Launch::Sync, [](const std::expected<QImage, QString>& blurred) -> Outcome {
            if (!blurred)
                return std::unexpected(blurred.error());
            return BokehProcessor::Result{ImageFit::blob(*blurred, ImageFit::THUMBNAIL_SIDE),
                                          ImageFit::blob(*blurred, ImageFit::PREVIEW_SIDE), *blurred};
        });
}

// A stored depth map decoded and stretched to the size the photograph will have
// at work, made while the photograph loads: that size comes from the file's
// header. The stretched map is only used when the loaded photograph has it.
struct StoredDepth {
    QImage decoded;
    QImage stretched;
};

StoredDepth prepareStoredDepth(const QByteArray& blob, const QString& path, QSize workingSize) {
    StoredDepth depth{ImageUtils::blobToImage(blob), QImage()};
    const auto header = ViewDecoder::inspect(path);
    QSize size = header ? header->size : QSize();
    if (size.isValid() && workingSize.width() >= 0 && workingSize.height() >= 0)
        size.scale(workingSize, Qt::KeepAspectRatio);
    if (!depth.decoded.isNull() && !size.isEmpty())
        depth.stretched = depth.decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return depth;
}

// The depth images of the slow path. Finished by the continuation, or, should
// that never run, with an error when the last holder lets go of it.
class DepthPromise final {
public:
    DepthPromise() { m_promise.start(); }
    ~DepthPromise() { finish(std::unexpected(QString("%1 did not finish").arg(DEPTH_STAGE))); }
    DepthPromise(const DepthPromise&) = delete;
    DepthPromise& operator=(const DepthPromise&) = delete;

    QFuture<Outcome> future() { return m_promise.future(); }

    void finish(const Outcome& outcome) {
        if (m_finished)
            return;
        m_finished = true;
        m_promise.addResult(outcome);
        m_promise.finish();
    }

private:
    QPromise<Outcome> m_promise;
    bool m_finished = false;
};
} // namespace

BokehProcessor::BokehProcessor(const std::shared_ptr<StatusController>& statusController, QPointF focusPoint,
                               float blurAmount)
    : m_statusController(statusController)
    , m_focusPoint(focusPoint)
    , m_blurAmount(blurAmount) {}

BokehProcessor::Futures BokehProcessor::run(const std::shared_ptr<FileData>& file, QSize workingSize) {
    std::shared_ptr<StatusController> controller = m_statusController;
    const Params params{m_focusPoint.x(), m_focusPoint.y(), m_blurAmount};
    Futures futures;

    if (file->isDepthThumbnailGenerated()) {
        futures.depthFuture = QtFuture::makeReadyValueFuture(
            Outcome(Result{file->depthThumbnail(), file->depthImage(), QImage()}));
        // The blob and the path are taken now, on the caller's thread, with the
        // depth images handed out above.
        QFuture<StoredDepth> storedDepth =
            ThreadUtils::run(controller, [blob = file->depthImage(), path = file->filePath(),
                                          workingSize](std::shared_ptr<StatusController>) {
                return prepareStoredDepth(blob, path, workingSize);
            });
        auto refocus = [storedDepth, workingSize, params, controller](
                           const std::expected<QImage, QString>& loaded) mutable -> QFuture<Outcome> {
            if (!loaded)
                return readyError(loaded.error());
            const QImage image = ImageFit::toWorkingSize(*loaded, workingSize);
            return storedDepth
                .then(QtFuture::Launch::Sync,
                      [image, params, controller](const StoredDepth& depth) -> QFuture<Outcome> {
                          if (depth.decoded.isNull())
                              return readyError("The stored depth map could not be decoded");
                          const QImage stretched =
                              depth.stretched.size() == image.size()
                                  ? depth.stretched
                                  : depth.decoded.scaled(image.size(), Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation);
                          return runBokehStage(image, stretched, params, controller);
                      })
                .unwrap();
        };
        futures.bokehFuture = SettledFuture::settle(
            loadImage(file).then(QtFuture::Launch::Sync, std::move(refocus)).unwrap(), REFOCUS_STAGE);
        return futures;
    }

    auto depthPromise = std::make_shared<DepthPromise>();
    futures.depthFuture = depthPromise->future();
    auto refocus = [depthPromise, params,
                    controller](const DepthProcessor::Outcome& depth) -> QFuture<Outcome> {
        if (!depth) {
            depthPromise->finish(std::unexpected(depth.error()));
            return readyError(depth.error());
        }
        depthPromise->finish(Result{depth->depthThumbBlob, depth->depthPreviewBlob, QImage()});
        return runBokehStage(depth->image, depth->depth, params, controller);
    };
    QFuture<DepthProcessor::Outcome> depth = SettledFuture::settle(
        DepthProcessor(controller, DepthProcessor::Colours::Own).run(file, workingSize), DEPTH_STAGE);
    futures.bokehFuture =
        SettledFuture::settle(depth.then(QtFuture::Launch::Sync, std::move(refocus)).unwrap(), REFOCUS_STAGE);
    return futures;
}

QFuture<std::expected<QImage, QString>> BokehProcessor::loadImage(const std::shared_ptr<FileData>& file) {
    return DepthProcessor(m_statusController, DepthProcessor::Colours::Own).loadImage(file);
}
