#pragma once

#include "common/imageutils.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// How the per-image pipelines size their images: a working size fits the loaded
// photograph (a negative side keeps it as it is), and every stored blob is the
// image fitted into a square box as JPEG. Fitting enlarges smaller images.
namespace ImageFit {

inline QImage toWorkingSize(const QImage& image, QSize workingSize) {
    if (workingSize.width() < 0 || workingSize.height() < 0)
        return image;
    return image.scaled(workingSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

inline QByteArray blob(const QImage& image, int side) {
    return ImageUtils::imageToBlob(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

constexpr int THUMBNAIL_SIDE = 80;
constexpr int PREVIEW_SIDE = 2000;

} // namespace ImageFit
