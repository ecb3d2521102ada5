#pragma once

#include "data/videoformat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class VideoEncoder;

// Names and writers of simulation videos: the save dialog's filter and
// proposed name, the path a chosen name becomes, the frame files of a
// sequence and the encoder for a format. Stateless.
class SimulationVideoFiles final {
public:
    static constexpr std::uint16_t FramesPerSecond = 24;

    static QString filter(const VideoFormat& format);
    // "Video_[###]" for sequences, nothing for videos.
    static QString defaultFileName(const VideoFormat& format);
    static bool isSequence(const VideoFormat& format);

    // The path a chosen name becomes: a trailing "_[###]" and, for a sequence,
    // a trailing "_<digits>" come off the base name; a suffix that is the
    // format's extension in other letter case stays as typed, any other gets
    // the extension. The folder stays as chosen.
    static QString outputPath(const QString& chosenPath, const VideoFormat& format);
    // Frame n (from 1) of a sequence: <folder>/<base>_<n, three digits at least>.<suffix>.
    static QString framePath(const QString& path, unsigned int number);
    static QList<QString> frameFiles(const QString& path, unsigned int count);
    // True for a path whose suffix is "mp4" or "webm" in any letter case.
    static bool isVideoFile(const QString& path);
    // The files a job would replace: the video itself, or the sequence's existing frames.
    static QStringList existingFiles(const QString& path, const VideoFormat& format, unsigned int frames);

    static std::unique_ptr<VideoEncoder> createEncoder(const VideoFormat& format, const QString& path,
                                                       std::uint16_t width, std::uint16_t height,
                                                       bool backAndForth, const QString& workFolder);

    SimulationVideoFiles() = delete;
};
