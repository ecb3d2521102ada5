#pragma once

#include "video/framestore.h"
#include "video/h264encoder.h"
#include "video/videoencoder.h"

#include <QString>

#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;
struct Mp4Output;

// Writes an MP4 file with H.264 video. addFrame() only stores the frames as PNG
// files in a temporary folder of the encoder's own; end() encodes them all (and
// again backwards when asked), reporting each frame on the status controller.
// The output file stays only when end() wrote its trailer; the temporary folder
// always goes with the encoder. Used from the render worker's thread.
// The file is written through a temporary file that replaces the output only
// once complete, so a failed video (see errorString) leaves an earlier file of
// the same name as it was.
class Mp4VideoEncoder final : public VideoEncoder {
public:
    Mp4VideoEncoder(QString fileName, std::uint16_t width, std::uint16_t height, std::uint16_t fps,
                    bool backAndForth, QString tmpDir);
    ~Mp4VideoEncoder() override;

    void begin() override;
    void addFrame(const QImage& frame) override;
    void end() override;

private:
    void encodeFrame(const QImage& image, std::int64_t pts);
    void flushEncoder();
    void cleanup();
    bool writeAccessUnit(const H264Encoder::AccessUnit& unit, std::int64_t pts);
    bool openOutput();
    void failOutput(const QString& reason);
    void logAvailableEncoders() const;

    QString m_fileName;
    std::uint16_t m_width;
    std::uint16_t m_height;
    std::uint16_t m_fps;
    bool m_backAndForth;
    AVFormatContext* m_formatContext = nullptr;
    std::unique_ptr<H264Encoder> m_encoder;
    AVStream* m_stream = nullptr; // owned by the format context
    AVFrame* m_frame = nullptr;
    // The RGB source of the converter, padded as its vector code reads.
    AVFrame* m_rgbFrame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_swsContext = nullptr;
    FrameStore m_frames;
    // The output under way; the muxer writes to it through a custom I/O context.
    std::unique_ptr<Mp4Output> m_output;
    bool m_finished = false;
    bool m_initialized = false;
};
