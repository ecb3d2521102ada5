#pragma once

#include "video/framestore.h"
#include "video/videoencoder.h"

#include <QString>

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <cstdint>
#include <memory>

class SafeSaveFile;

namespace mkvmuxer {
class Segment;
class WebmVideoWriter;
} // namespace mkvmuxer

// Stereo layout of the video track, as WebM numbers it.
enum class StereoFormat : std::int32_t {
    Mono = 0,
    LeftRight = 1,
    BottomTop = 2,
    TopBottom = 3,
    RightLeft = 11
};

// Pixel aspect ratio of the video track.
struct PixelAspectRation {
    std::int32_t numerator = 1;
    std::int32_t denominator = 1;
};

// Writes a WebM file with VP8 video: libvpx encodes, libwebm muxes. addFrame()
// only stores the frames as PNG files in a temporary folder of the encoder's own;
// end() encodes them all (and again backwards when asked). The video is written
// to a temporary file that replaces the output only when end() finished it, so
// a failed video (see errorString) leaves an earlier file as it was; the
// temporary folder always goes with the encoder.
// Used from the render worker's thread.
class WebmVideoEncoder final : public VideoEncoder {
public:
    struct Yuv {
        std::uint8_t y;
        std::uint8_t u;
        std::uint8_t v;
        bool operator==(const Yuv&) const = default;
    };

    WebmVideoEncoder(QString fileName, std::uint16_t width, std::uint16_t height, std::uint16_t fps,
                     bool backAndForth, QString tmpDir);
    ~WebmVideoEncoder() override;

    void begin() override;
    void addFrame(const QImage& frame) override;
    void end() override;

    // The fixed-point colour conversion of one pixel.
    static Yuv toYuv(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    // Fills the I420 picture from an RGB888 image of the picture's size, row by
    // row through both strides; the chroma of 2x2 blocks is averaged, edge
    // pixels standing in for the missing ones of odd sizes.
    static void convertToI420(const QImage& rgb, vpx_image_t& image);
    // Block time in nanoseconds: the packet's time to the nearest millisecond, the
    // container's tick, or 1 ms after the last block when that does not rise above
    // it. lastPtsNs is negative before the first block, which starts at 0.
    static std::int64_t blockTimestampNs(vpx_codec_pts_t pts, vpx_rational timebase, std::int64_t lastPtsNs);

private:
    void encodeImage(const QImage& image, vpx_codec_pts_t index);
    void writeWebmFileHeader(const vpx_codec_enc_cfg_t& config, StereoFormat stereoFormat,
                             std::uint32_t fourcc, const PixelAspectRation* pixelAspectRatio);
    void writeWebmBlock(const vpx_codec_enc_cfg_t& config, const vpx_codec_cx_pkt_t& packet);
    bool writeWebmFileFooter();

    vpx_image_t m_image{};
    vpx_codec_enc_cfg_t m_config{};
    vpx_codec_ctx_t m_codec{};
    QString m_fileName;
    std::uint16_t m_width;
    std::uint16_t m_height;
    std::uint32_t m_deadline = 0; // best quality
    std::uint16_t m_fps;
    std::int32_t m_flags = 0;
    std::unique_ptr<SafeSaveFile> m_file;
    std::unique_ptr<mkvmuxer::WebmVideoWriter> m_writer;
    std::unique_ptr<mkvmuxer::Segment> m_segment;
    std::int64_t m_lastPtsNs = -1;
    // Frames up to the last one encoded, the first at 0: the video lasts as long as they do.
    std::int64_t m_frameCount = 0;
    bool m_backAndForth;
    FrameStore m_frames;
    bool m_finished = false;
    bool m_codecOpen = false;
    bool m_imageAllocated = false;
};
