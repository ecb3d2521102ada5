#include "video/imagevideoencoder.h"

#include <QDebug>
#include <QFileInfo>

ImageVideoEncoder::ImageVideoEncoder(const QString& fileName)
    : m_fileName(fileName) {}

void ImageVideoEncoder::begin() {}

void ImageVideoEncoder::end() {}

QString ImageVideoEncoder::framePath(std::uint32_t number) const {
    const QFileInfo info(m_fileName);
    return QStringLiteral("%1/%2_%3.%4")
        .arg(info.absolutePath(), info.completeBaseName(),
             QStringLiteral("%1").arg(number, 3, 10, QChar('0')), info.suffix());
}

void ImageVideoEncoder::addFrame(const QImage& frame) {
    // The counter advances even when the save fails, so later files keep their numbers.
    const QString path = framePath(++m_frameCounter);
    if (frame.isNull()) {
        qWarning() << "ImageVideoEncoder: Skipping null frame" << path;
        return;
    }
    if (!frame.save(path))
        qWarning() << "ImageVideoEncoder: Failed to save frame:" << path;
}
