/*
 * Encodes stored frames as VP8 and muxes them into a WebM file. begin() sets up the codec, the
 * I420 picture, the output file and the track header; addFrame() only fills the frame store. end()
 * passes each stored image to encodeImage, which converts it and hands the resulting packets to
 * writeWebmBlock, then writes the footer and commits the file. begin() also resets m_lastPtsNs and
 * m_frameCount, which carry the block times and the video's length from frame to frame.
 */
#include "video/webmvideoencoder.h"

#include "video/webmvideowriter.h"

#include "common/safesavefile.h"

#include <QDebug>
#include <QObject>

#include <mkvmuxer/mkvmuxer.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr std::uint32_t Vp8FourCc = 0x30385056; // "VP80" in memory order
// Used both to create the track and to address its blocks, so the two stay in step.
constexpr std::uint64_t TrackNumber = 1;
// Both the segment's timecode scale and the least step between two blocks, which makes that step
// exactly one tick.
constexpr std::int64_t NanosecondsPerMillisecond = 1'000'000;

// What convertToI420 codes: limited-range BT.601 of sRGB frames, whose primaries are BT.709's.
mkvmuxer::Colour bt601Colour() {
    // These tags must agree with the arithmetic in toYuv: changing one without the other makes
    // players show shifted colours.
    mkvmuxer::Colour colour;
    colour.set_matrix_coefficients(mkvmuxer::Colour::kSmpte170MMc);
    colour.set_range(mkvmuxer::Colour::kBroadcastRange);
    colour.set_primaries(mkvmuxer::Colour::kIturBt709P);
    colour.set_transfer_characteristics(mkvmuxer::Colour::kIec6196621);
    return colour;
}
} // namespace

// Nothing is opened here. The codec and picture flags start out false, so an encoder that never
// began is destroyed without touching libvpx.
WebmVideoEncoder::WebmVideoEncoder(QString fileName, std::uint16_t width, std::uint16_t height,
                                   std::uint16_t fps, bool backAndForth, QString tmpDir)
    : m_fileName(std::move(fileName))
    , m_width(width)
    , m_height(height)
    , m_fps(fps)
    , m_backAndForth(backAndForth)
    , m_frames(tmpDir, QSize(width, height), QStringLiteral("WebM Encoder:")) {}

WebmVideoEncoder::~WebmVideoEncoder() {
    // The flags tell what libvpx really allocated, as the structures themselves are plain members
    // that exist from the start.
    if (m_imageAllocated)
        vpx_img_free(&m_image);
    if (m_codecOpen && vpx_codec_destroy(&m_codec) != VPX_CODEC_OK)
        qDebug() << "Failed to destroy codec";
    // The segment writes through the writer, and the writer through m_file, so they go in that
    // order.
    m_segment.reset();
    m_writer.reset();
    // An unfinished video's temporary file goes with m_file; the output was never touched.
}

// The factors are scaled by 32768. White gives 7175955 >> 15 = 218, plus 16 = 234 for luma, and
// -255 >> 15 = -1, plus 128 = 127 for both chroma values; black gives 16, 128, 128.
WebmVideoEncoder::Yuv WebmVideoEncoder::toYuv(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::int32_t red = r;
    const std::int32_t green = g;
    const std::int32_t blue = b;
    // Arithmetic shifts floor toward minus infinity, as the fixed-point formula expects.
    return {static_cast<std::uint8_t>(((8414 * red + 16519 * green + 3208 * blue) >> 15) + 16),
            static_cast<std::uint8_t>(((14392 * blue - 4865 * red - 9528 * green) >> 15) + 128),
            static_cast<std::uint8_t>(((14392 * red - 12061 * green - 2332 * blue) >> 15) + 128)};
}

void WebmVideoEncoder::convertToI420(const QImage& rgb, vpx_image_t& image) {
    const int width = static_cast<int>(image.d_w);
    const int height = static_cast<int>(image.d_h);
    // The first pass overwrites this image. When the source is RGB888 already, both share their
    // pixels until scanLine detaches the copy, so the caller's image stays as it was.
    QImage work = rgb.convertToFormat(QImage::Format_RGB888);
    // An image smaller than the picture would be read past its end; the picture is then left
    // unchanged. encodeImage avoids this by fitting the image first.
    if (work.width() < width || work.height() < height)
        return;
    // First pass: luma into the picture, U and V in place of each pixel's R and G.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = work.scanLine(y);
        std::uint8_t* luma =
            image.planes[VPX_PLANE_Y] + static_cast<std::ptrdiff_t>(y) * image.stride[VPX_PLANE_Y];
        for (int x = 0; x < width; ++x, pixel += 3) {
            const Yuv yuv = toYuv(pixel[0], pixel[1], pixel[2]);
            luma[x] = yuv.y;
            pixel[0] = yuv.u;
            pixel[1] = yuv.v;
        }
    }
    // Second pass: average the chroma of each 2x2 block.
    for (int y = 0; y < height; y += 2) {
        const std::uint8_t* top = work.constScanLine(y);
        const std::uint8_t* bottom = work.constScanLine(std::min(y + 1, height - 1));
        std::uint8_t* u =
            image.planes[VPX_PLANE_U] + static_cast<std::ptrdiff_t>(y / 2) * image.stride[VPX_PLANE_U];
        std::uint8_t* v =
            image.planes[VPX_PLANE_V] + static_cast<std::ptrdiff_t>(y / 2) * image.stride[VPX_PLANE_V];
        for (int x = 0; x < width; x += 2) {
            const int left = 3 * x;
            // In a picture 5 pixels wide, the block at x = 4 has right = 3 * min(5, 4) = 12, the
            // same as left, so the last column counts twice. The bottom row of an odd height is
            // treated alike.
            const int right = 3 * std::min(x + 1, width - 1);
            u[x / 2] =
                static_cast<std::uint8_t>((top[left] + bottom[left] + top[right] + bottom[right]) >> 2);
            v[x / 2] = static_cast<std::uint8_t>(
                (top[left + 1] + bottom[left + 1] + top[right + 1] + bottom[right + 1]) >> 2);
        }
    }
}

std::int64_t WebmVideoEncoder::blockTimestampNs(vpx_codec_pts_t pts, vpx_rational timebase,
                                                std::int64_t lastPtsNs) {
    // libwebm truncates to its tick; rounding first gives the tick nearest the frame's time.
    const std::uint64_t den = static_cast<std::uint64_t>(timebase.den);
    // Doubling both sides adds half a unit before the division. At 1/30 s, pts 1 gives 2030 / 60 =
    // 33 ms and pts 2 gives 4030 / 60 = 67 ms.
    const std::uint64_t milliseconds =
        (static_cast<std::uint64_t>(pts) * static_cast<std::uint64_t>(timebase.num) * 2000 + den) / (2 * den);
    const auto nanoseconds = static_cast<std::int64_t>(milliseconds) * NanosecondsPerMillisecond;
    // Above 1000 frames a second, neighbours can share a millisecond: at 1/2000 s, pts 1 and 2
    // both round to 1 ms, and the second block is moved to 2 ms.
    return nanoseconds <= lastPtsNs ? lastPtsNs + NanosecondsPerMillisecond : nanoseconds;
}

void WebmVideoEncoder::begin() {
    m_frames.clear();
    m_finished = false;
    if (!m_frames.isValid()) {
        qCritical() << "WebM Encoder: Could not create temporary folder:" << m_frames.errorString();
        return;
    }
    // The time base and the frame duration divide by it.
    if (m_fps == 0) {
        qCritical() << "WebM Encoder: Frame rate must not be 0";
        return;
    }

    if (const vpx_codec_err_t result = vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &m_config, 0);
        result != VPX_CODEC_OK) {
        qCritical("Failed to get config: %s", vpx_codec_err_to_string(result));
        return;
    }
    m_config.g_threads = 1;
    m_config.g_profile = 0;
    m_config.g_w = m_width;
    m_config.g_h = m_height;
    m_config.g_timebase.num = 1;
    m_config.g_timebase.den = m_fps;
    m_config.rc_end_usage = VPX_VBR;
    m_config.g_pass = VPX_RC_ONE_PASS;
    // Without lookahead, a frame's packets come out of the same encodeImage call. end() never
    // flushes the codec, so a lag here would lose the last frames.
    m_config.g_lag_in_frames = 0;
    // Neither dropping frames nor resizing is allowed: each frame keeps its place in time, and the
    // coded size stays that of the track.
    m_config.rc_dropframe_thresh = 0;
    m_config.rc_resize_allowed = 0;
    // In kilobits per second and growing with the area: 640 x 480 gives 307200 * 12 / 1024 = 3600.
    m_config.rc_target_bitrate = (static_cast<std::uint32_t>(m_width) * m_height * 12) >> 10;
    m_config.rc_min_quantizer = 0;
    m_config.rc_max_quantizer = 63;
    m_config.kf_mode = VPX_KF_AUTO;

    // begin() may run again on the same encoder, so a codec left from an earlier run is closed
    // before its context is initialised anew.
    if (m_codecOpen) {
        vpx_codec_destroy(&m_codec);
        m_codecOpen = false;
    }
    if (vpx_codec_enc_init(&m_codec, vpx_codec_vp8_cx(), &m_config, 0) != VPX_CODEC_OK) {
        qCritical() << "Failed to initialize encoder";
        return;
    }
    m_codecOpen = true;
    if (m_imageAllocated) {
        vpx_img_free(&m_image);
        m_imageAllocated = false;
    }
    if (!vpx_img_alloc(&m_image, VPX_IMG_FMT_I420, m_width, m_height, 1)) {
        qCritical() << "Cannot allocate memory for image";
        return;
    }
    m_imageAllocated = true;

    // The old writer holds a plain pointer to the old file, so the muxer objects must be gone
    // before m_file is replaced.
    m_segment.reset();
    m_writer.reset();
    m_file = std::make_unique<SafeSaveFile>(m_fileName);
    if (!m_file->open(QIODevice::WriteOnly)) {
        qCritical() << "WebM Encoder: Could not open output file:" << m_fileName << m_file->errorString();
        fail(QObject::tr("Cannot write the video file \"%1\": %2").arg(m_fileName, m_file->errorString()));
        m_file.reset();
        return;
    }
    // A value below 0 lets the first block keep time 0, which blockTimestampNs would otherwise
    // push to 1 ms.
    m_lastPtsNs = -1;
    m_frameCount = 0;
    const PixelAspectRation square;
    writeWebmFileHeader(m_config, StereoFormat::Mono, Vp8FourCc, &square);
}

void WebmVideoEncoder::writeWebmFileHeader(const vpx_codec_enc_cfg_t& config, StereoFormat stereoFormat,
                                           std::uint32_t fourcc, const PixelAspectRation* pixelAspectRatio) {
    // The writer only borrows the file, and the segment only borrows the writer; the members keep
    // both alive until the footer is written.
    m_writer = std::make_unique<mkvmuxer::WebmVideoWriter>(m_file.get());
    m_segment = std::make_unique<mkvmuxer::Segment>();
    m_segment->Init(m_writer.get());
    m_segment->set_mode(mkvmuxer::Segment::kFile);
    m_segment->OutputCues(true);

    mkvmuxer::SegmentInfo* info = m_segment->GetSegmentInfo();
    info->set_timecode_scale(static_cast<std::uint64_t>(NanosecondsPerMillisecond));
    info->set_writing_app("vpxenc");

    const std::uint64_t trackNumber = m_segment->AddVideoTrack(
        static_cast<std::int32_t>(config.g_w), static_cast<std::int32_t>(config.g_h), TrackNumber);
    auto* track = static_cast<mkvmuxer::VideoTrack*>(m_segment->GetTrackByNumber(trackNumber));
    if (!track)
        return;
    track->SetStereoMode(static_cast<std::uint64_t>(stereoFormat));
    track->set_codec_id(fourcc == Vp8FourCc ? "V_VP8" : "V_VP9");
    // Nanoseconds for one frame, rounded: 33333333 at 30 frames a second.
    track->set_default_duration(static_cast<std::uint64_t>(
        std::llround(1e9 * config.g_timebase.num / static_cast<double>(config.g_timebase.den))));
    track->SetColour(bt601Colour());
    // Square pixels need no display size. A ratio of 16:15 would show a track 720 wide at 720 * 16
    // / 15 = 768, with the height unchanged.
    if (pixelAspectRatio && pixelAspectRatio->numerator != pixelAspectRatio->denominator &&
        pixelAspectRatio->denominator > 0) {
        const std::uint64_t displayWidth = config.g_w *
                                           static_cast<std::uint64_t>(pixelAspectRatio->numerator) /
                                           pixelAspectRatio->denominator;
        track->set_display_width(displayWidth);
        track->set_display_height(config.g_h);
    }
}

void WebmVideoEncoder::addFrame(const QImage& frame) { m_frames.store(frame); }

void WebmVideoEncoder::end() {
    // The segment is made last in begin(), after codec, picture and file; without one there is
    // nothing to write into.
    if (!m_segment)
        return;
    encodeStoredFrames(m_frames, m_backAndForth,
                       [this](const QImage& image, qsizetype index) { encodeImage(image, index); });
    const bool finalized = writeWebmFileFooter();
    // A write that failed on the way says why; otherwise the commit does.
    const bool writeFailed = m_file->error() != QFileDevice::NoError;
    // The commit is reached only when the muxer finished and no write failed, so a broken video
    // cannot replace an earlier file.
    const bool written = finalized && !writeFailed && m_file->commit();
    if (!written) {
        // Fetched before discard(), so that the message describes the failure itself.
        const QString reason =
            writeFailed || finalized ? m_file->errorString() : QObject::tr("the file could not be finished");
        qCritical() << "WebM Encoder: Failed to write output file:" << m_fileName << reason;
        m_file->discard();
        fail(QObject::tr("Cannot write the video file \"%1\": %2").arg(m_fileName, reason));
        return;
    }
    m_finished = true;
}

bool WebmVideoEncoder::writeWebmFileFooter() {
    // Without it the muxer ends the video at the last block's start, a frame short.
    m_segment->set_duration(static_cast<double>(m_frameCount) * m_config.g_timebase.num * 1000.0 /
                            m_config.g_timebase.den);
    return m_segment->Finalize();
}

void WebmVideoEncoder::encodeImage(const QImage& image, vpx_codec_pts_t index) {
    if (image.isNull())
        return;
    convertToI420(FrameStore::fitted(image, QSize(m_width, m_height)), m_image);
    // Frames are numbered from 0, so the count is one more than the highest index. A null image
    // returns above and does not raise it.
    m_frameCount = std::max<std::int64_t>(m_frameCount, index + 1);

    const vpx_codec_err_t result =
        vpx_codec_encode(&m_codec, &m_image, index, 1000 / m_fps, m_flags, m_deadline);
    if (result != VPX_CODEC_OK) {
        qCritical() << "Failed to encode frame" << index;
        if (result == VPX_CODEC_INCAPABLE)
            qCritical() << "Codec incapable";
        else if (result == VPX_CODEC_INVALID_PARAM)
            qCritical() << "Invalid param" << vpx_codec_error_detail(&m_codec);
        else
            qCritical() << "Unknown error";
    }
    // One call may yield several packets, including kinds other than coded frames; only the latter
    // become blocks.
    vpx_codec_iter_t iterator = nullptr;
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&m_codec, &iterator)) {
        if (packet->kind == VPX_CODEC_CX_FRAME_PKT)
            writeWebmBlock(m_config, *packet);
    }
}

void WebmVideoEncoder::writeWebmBlock(const vpx_codec_enc_cfg_t& config, const vpx_codec_cx_pkt_t& packet) {
    // The adjusted time is stored for the next block, which has to lie above it. Key frames are
    // marked because the muxer builds its seek index from them.
    m_lastPtsNs = blockTimestampNs(packet.data.frame.pts, config.g_timebase, m_lastPtsNs);
    m_segment->AddFrame(static_cast<const std::uint8_t*>(packet.data.frame.buf), packet.data.frame.sz,
                        TrackNumber, static_cast<std::uint64_t>(m_lastPtsNs),
                        (packet.data.frame.flags & VPX_FRAME_IS_KEY) != 0);
}
