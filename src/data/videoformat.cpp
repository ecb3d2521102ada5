#include "data/videoformat.h"

#include <QCoreApplication>

VideoFormat::VideoFormat(int id, const QString& name, const QString& label, const QString& extension)
    : Enum(id, name, label)
    , m_extension(extension) {}

// Built before any translator exists, so the labels keep their source text.
const VideoFormat VideoFormat::MP4(0, "MP4_H264", QCoreApplication::translate("QObject", "MP4 + H.264"),
                                   ".mp4");
const VideoFormat VideoFormat::WEBM(1, "WEBM_VP8", QCoreApplication::translate("QObject", "WebM + VP8"),
                                    ".webm");
const VideoFormat VideoFormat::JPEG_SEQUENCE(2, "JPEG",
                                             QCoreApplication::translate("QObject", "JPEG Sequence"), ".jpg");
const VideoFormat VideoFormat::PNG_SEQUENCE(3, "PNG", QCoreApplication::translate("QObject", "PNG Sequence"),
                                            ".png");
const VideoFormat VideoFormat::TIFF_SEQUENCE(4, "TIFF",
                                             QCoreApplication::translate("QObject", "TIFF Sequence"), ".tif");
