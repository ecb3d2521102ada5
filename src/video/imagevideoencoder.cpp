#include "video/imagevideoencoder.h"

#include "common/devicewriter.h"
#include "common/safesavefile.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QImageWriter>
#include <QObject>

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
    // Encoded first, so that a failed write says why; written through a temporary file, so
    // that a frame that fails (a full disk) keeps an earlier file of its name.
    QByteArray bytes;
    QString reason;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
        if (!writer.write(frame))
            reason = writer.errorString();
    }
    SafeSaveFile file(path);
    if (reason.isEmpty()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            !DeviceWriter::writeAll(file, bytes.constData(), bytes.size()) || !file.commit())
            reason = file.errorString();
    }
    if (reason.isEmpty())
        return;
    qWarning() << "ImageVideoEncoder: Failed to save frame:" << path << reason;
    fail(QObject::tr("Cannot write the image file \"%1\": %2").arg(path, reason));
}
