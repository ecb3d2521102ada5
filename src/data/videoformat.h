#pragma once

#include "common/enum.h"

#include <QString>

// Container and codec of a simulation video, or a numbered image sequence.
class VideoFormat final : public Enum<VideoFormat> {
public:
    static const VideoFormat MP4;
    static const VideoFormat WEBM;
    static const VideoFormat JPEG_SEQUENCE;
    static const VideoFormat PNG_SEQUENCE;
    static const VideoFormat TIFF_SEQUENCE;

    // Suffix of the output file, with its leading dot.
    QString fileExtension() const { return m_extension; }

private:
    VideoFormat(int id, const QString& name, const QString& label, const QString& extension);

    QString m_extension;
};
