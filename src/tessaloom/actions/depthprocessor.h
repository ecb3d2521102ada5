#pragma once

#include "common/statuscontroller.h"
#include "data/filedata.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

#include <expected>
#include <memory>

// Turns one view into its depth map and the two depth blobs the project keeps.
// The stages run on the global pool, chained by continuations; run() never
// waits, and the processor may be destroyed as soon as it returns.
class DepthProcessor final {
public:
    // The colours the view is loaded in: sRGB, or its own with its profile
    // for a picture made from it. The estimator sees it in sRGB either way.
    enum class Colours { Srgb, Own };

    struct DepthResult {
        QImage image;                // the view as loaded and fitted
        QImage depth;                // Grayscale8, the size of image
        QByteArray depthThumbBlob;   // depth fitted into 80 x 80, JPEG
        QByteArray depthPreviewBlob; // depth fitted into 2000 x 2000, JPEG
    };
    using Outcome = std::expected<DepthResult, QString>;

    explicit DepthProcessor(const std::shared_ptr<StatusController>& statusController,
                            Colours colours = Colours::Srgb);

    // A working size with a negative side keeps the photograph's own size.
    QFuture<Outcome> run(const std::shared_ptr<FileData>& file, QSize workingSize);
    QFuture<std::expected<QImage, QString>> loadImage(const std::shared_ptr<FileData>& file);

private:
    std::shared_ptr<StatusController> m_statusController;
    Colours m_colours;
};
