#include "tessaloom/actions/depthpipelines.h"

#include <atomic>

namespace {
std::atomic<DepthPipelines*> installed{nullptr};
} // namespace

DepthPipelines::~DepthPipelines() = default;

QFuture<DepthProcessor::Outcome> DepthPipelines::runDepth(const std::shared_ptr<StatusController>& controller,
                                                          const std::shared_ptr<FileData>& file, QSize size) {
    return DepthProcessor(controller).run(file, size);
}

BokehProcessor::Futures DepthPipelines::runBokeh(const std::shared_ptr<StatusController>& controller,
                                                 QPointF focusPoint, float blurAmount,
                                                 const std::shared_ptr<FileData>& file, QSize size) {
    return BokehProcessor(controller, focusPoint, blurAmount).run(file, size);
}

DepthPipelines& DepthPipelines::instance() {
    static DepthPipelines real;
    DepthPipelines* pipelines = installed.load();
    return pipelines ? *pipelines : real;
}

void DepthPipelines::setInstance(DepthPipelines* pipelines) { installed.store(pipelines); }
