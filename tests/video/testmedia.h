#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

// What FFmpeg reports about the first video stream of a file, and a writer of
// small test videos whose frames change size and pixel format.
class TestMedia final {
public:
    struct Packet {
        std::int64_t pts = 0; // in the stream's time base
        bool keyFrame = false;
    };
    struct StreamInfo {
        bool opened = false;
        int codecId = 0;
        int profile = 0;
        int width = 0;
        int height = 0;
        int frameRateNum = 0;
        int frameRateDen = 0;
        int timeBaseNum = 0;
        int timeBaseDen = 0;
        int extradataSize = 0;
        // The container's start and duration, in microseconds.
        std::int64_t startTime = 0;
        std::int64_t duration = 0;
        QList<Packet> packets;
    };

    static StreamInfo probe(const QString& path);
    // Frames as PNG pictures in a Matroska file, each in its own size and format.
    static bool writePngVideo(const QString& path, const QList<QImage>& frames);
    // A copy of the video, its container told by the output's name, whose stream
    // carries av_display_rotation_set(angle), mirrored horizontally after that when asked.
    static bool copyWithDisplayMatrix(const QString& input, const QString& output, double angle,
                                      bool mirrored);
    static int h264CodecId();
    static int vp8CodecId();
    static int constrainedBaselineProfile();
};
