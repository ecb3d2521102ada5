#pragma once

#include "common/statuscontroller.h"

#include <QFuture>
#include <QImage>
#include <QString>

#include <expected>
#include <memory>

// The one way the program asks for a depth map: loads the model when needed and
// runs the estimator on the global pool. Never blocks the caller.
class DepthUtils final {
public:
    // One result: a Grayscale8 map of the image's size, or an error text. The
    // controller may be null.
    static QFuture<std::expected<QImage, QString>>
    estimateDepthAsync(const std::shared_ptr<StatusController>& statusController, QImage image);
};
