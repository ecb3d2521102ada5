#pragma once

#include "tessaloom/actions/bokehprocessor.h"
#include "tessaloom/actions/depthprocessor.h"

#include <QFuture>
#include <QPointF>
#include <QSize>

#include <memory>

class FileData;
class StatusController;

// Where the depth and refocus actions get their per-view pipelines. The window
// uses the real processors; tests install a source whose futures they finish
// by hand. Replaced only on the GUI thread while no job runs; read from any.
class DepthPipelines {
public:
    virtual ~DepthPipelines();

    virtual QFuture<DepthProcessor::Outcome> runDepth(const std::shared_ptr<StatusController>& controller,
                                                      const std::shared_ptr<FileData>& file, QSize size);
    virtual BokehProcessor::Futures runBokeh(const std::shared_ptr<StatusController>& controller,
                                             QPointF focusPoint, float blurAmount,
                                             const std::shared_ptr<FileData>& file, QSize size);

    static DepthPipelines& instance();
    // Not owned; null brings back the real processors.
    static void setInstance(DepthPipelines* pipelines);
};
