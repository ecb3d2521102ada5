#pragma once

#include "common/statuscontroller.h"
#include "data/filedata.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

#include <expected>
#include <memory>

// Makes the refocused image of one view together with the view's depth images:
// the stored ones when its depth map exists, fresh ones from the depth pipeline
// otherwise. The refocused image is in the view's own colours and carries its
// profile, into its blobs too. run() never waits; the processor may be
// destroyed once it returns.
class BokehProcessor final {
public:
    struct Params {
        double focusX = 0.5;
        double focusY = 0.5;
        float blurAmount = 0.0f;
    };

    struct Result {
        QByteArray thumbBlob; // fits 80 x 80, JPEG
        QByteArray preview;   // fits 2000 x 2000, JPEG
        QImage image;         // the refocused image at the working size; null for depth images
    };
    using Outcome = std::expected<Result, QString>;

    // Both futures always finish with a result; depthFuture never after bokehFuture.
    struct Futures {
        QFuture<Outcome> depthFuture;
        QFuture<Outcome> bokehFuture;
    };

    // The focus point is given as fractions of the image's width and height.
    BokehProcessor(const std::shared_ptr<StatusController>& statusController, QPointF focusPoint,
                   float blurAmount);

    Futures run(const std::shared_ptr<FileData>& file, QSize workingSize);
    QFuture<std::expected<QImage, QString>> loadImage(const std::shared_ptr<FileData>& file);

private:
    std::shared_ptr<StatusController> m_statusController;
    QPointF m_focusPoint;
    float m_blurAmount;
};
