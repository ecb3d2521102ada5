#include "tessaloom/actions/depthprocessor.h"

#include "tessaloom/actions/imagefit.h"

#include "common/imageutils.h"
#include "common/threadutils.h"
#include "depth/depthutils.h"

#include <QFuture>

namespace {
QFuture<DepthProcessor::Outcome> runDepthStage(const QImage& image,
                                               std::shared_ptr<StatusController> controller) {
    return DepthUtils::estimateDepthAsync(controller, ImageUtils::toSrgb(image))
        .then(QtFuture::Launch::Sync,
              [image](const std::expected<QImage, QString>& depth) -> DepthProcessor::Outcome {
                  if (!depth)
                      return std::unexpected(depth.error());
                  return DepthProcessor::DepthResult{image, *depth,
                                                     ImageFit::blob(*depth, ImageFit::THUMBNAIL_SIDE),
                                                     ImageFit::blob(*depth, ImageFit::PREVIEW_SIDE)};
              });
}
} // namespace

DepthProcessor::DepthProcessor(const std::shared_ptr<StatusController>& statusController, Colours colours)
    : m_statusController(statusController)
    , m_colours(colours) {}

QFuture<DepthProcessor::Outcome> DepthProcessor::run(const std::shared_ptr<FileData>& file,
                                                     QSize workingSize) {
    return loadImage(file)
        .then(QtFuture::Launch::Sync,
              [controller = m_statusController,
               workingSize](const std::expected<QImage, QString>& loaded) -> QFuture<Outcome> {
                  if (!loaded)
                      return QtFuture::makeReadyValueFuture(Outcome(std::unexpected(loaded.error())));
                  return runDepthStage(ImageFit::toWorkingSize(*loaded, workingSize), controller);
              })
        .unwrap();
}

QFuture<std::expected<QImage, QString>> DepthProcessor::loadImage(const std::shared_ptr<FileData>& file) {
    // The path is copied here, on the caller's thread: the view is a GUI object.
    return ThreadUtils::run(
        m_statusController,
        [path = file->filePath(), own = m_colours == Colours::Own](
            std::shared_ptr<StatusController>) -> std::expected<QImage, QString> {
            QString reason;
            const QImage image =
                own ? ImageUtils::readImageInOwnColours(path, &reason) : ImageUtils::readImage(path, &reason);
            if (!image.isNull())
                return image;
            return std::unexpected(QString("Failed to load image: %1: %2").arg(path, reason));
        });
}
