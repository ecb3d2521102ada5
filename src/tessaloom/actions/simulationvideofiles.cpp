#include "tessaloom/actions/simulationvideofiles.h"

#include "video/imagevideoencoder.h"
#include "video/mp4videoencoder.h"
#include "video/webmvideoencoder.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

QString SimulationVideoFiles::filter(const VideoFormat& format) {
    if (format == VideoFormat::MP4)
        return QObject::tr("MP4 (*.mp4)");
    if (format == VideoFormat::WEBM)
        return QObject::tr("WebM (*.webm)");
    if (format == VideoFormat::JPEG_SEQUENCE)
        return QObject::tr("JPEG (*.jpg)");
    if (format == VideoFormat::PNG_SEQUENCE)
        return QObject::tr("PNG (*.png)");
    return QObject::tr("TIFF (*.tif)");
}

bool SimulationVideoFiles::isSequence(const VideoFormat& format) {
    return format != VideoFormat::MP4 && format != VideoFormat::WEBM;
}

QString SimulationVideoFiles::defaultFileName(const VideoFormat& format) {
    return isSequence(format) ? QStringLiteral("Video_[###]") : QString();
}

QString SimulationVideoFiles::outputPath(const QString& chosenPath, const VideoFormat& format) {
    const QFileInfo chosen(chosenPath);
    static const QRegularExpression placeholder(QStringLiteral("_\\[#*\\]$"));
    static const QRegularExpression frameNumber(QStringLiteral("_\\d+$"));
    QString base = chosen.completeBaseName();
    base.remove(placeholder);
    if (isSequence(format))
        base.remove(frameNumber);
    // A name that was nothing but the numbering keeps it rather than become a hidden file.
    if (base.isEmpty())
        base = chosen.completeBaseName();
    const QString extension = format.fileExtension();
    const QString typed = chosen.suffix().isEmpty() ? QString() : "." + chosen.suffix();
    const QString suffix = typed.compare(extension, Qt::CaseInsensitive) == 0 ? typed : extension;
    return chosen.absolutePath() + "/" + base + suffix;
}

QString SimulationVideoFiles::framePath(const QString& path, unsigned int number) {
    const QFileInfo info(path);
    return QStringLiteral("%1/%2_%3.%4")
        .arg(info.absolutePath(), info.completeBaseName(),
             QStringLiteral("%1").arg(number, 3, 10, QChar('0')), info.suffix());
}

QList<QString> SimulationVideoFiles::frameFiles(const QString& path, unsigned int count) {
    QList<QString> files;
    files.reserve(count);
    for (unsigned int n = 1; n <= count; ++n)
        files.append(framePath(path, n));
    return files;
}

bool SimulationVideoFiles::isVideoFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("mp4") || suffix == QStringLiteral("webm");
}

QStringList SimulationVideoFiles::existingFiles(const QString& path, const VideoFormat& format,
                                                unsigned int frames) {
    QStringList existing;
    const QList<QString> written = isSequence(format) ? frameFiles(path, frames) : QList<QString>{path};
    for (const QString& file : written)
        if (QFileInfo::exists(file))
            existing.append(file);
    return existing;
}

std::unique_ptr<VideoEncoder> SimulationVideoFiles::createEncoder(const VideoFormat& format,
                                                                  const QString& path, std::uint16_t width,
                                                                  std::uint16_t height, bool backAndForth,
                                                                  const QString& workFolder) {
    if (format == VideoFormat::MP4)
        return std::make_unique<Mp4VideoEncoder>(path, width, height, FramesPerSecond, backAndForth,
                                                 workFolder);
    if (format == VideoFormat::WEBM)
        return std::make_unique<WebmVideoEncoder>(path, width, height, FramesPerSecond, backAndForth,
                                                  workFolder);
    return std::make_unique<ImageVideoEncoder>(path);
}
