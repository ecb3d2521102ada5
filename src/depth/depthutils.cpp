#include "depth/depthutils.h"

#include "depth/depthestimatorservice.h"

#include "common/threadutils.h"

#include <QFuture>

#include <utility>

QFuture<std::expected<QImage, QString>>
DepthUtils::estimateDepthAsync(const std::shared_ptr<StatusController>& statusController, QImage image) {
    using DepthResult = std::expected<QImage, QString>;
    std::shared_ptr<DepthEstimatorService> service = DepthEstimatorService::instance();
    return service->initialize()
        .then(QtFuture::Launch::Sync,
              [service, statusController, image = std::move(image)](
                  const DepthEstimatorService::LoadResult& loaded) -> QFuture<DepthResult> {
                  if (!loaded)
                      return QtFuture::makeReadyValueFuture(DepthResult(std::unexpected(loaded.error())));
                  std::shared_ptr<DepthEstimator> estimator = service->getEstimator();
                  return ThreadUtils::run(statusController,
                                          [estimator, image](std::shared_ptr<StatusController> controller) {
                                              return estimator->estimateDepth(image, std::move(controller));
                                          });
              })
        .unwrap();
}
