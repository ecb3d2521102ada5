/*
 * Decodes the first video stream of a file, or loads a list of picture files, into QImages held in
 * memory. For a video, packets go from the demuxer to the decoder, and receiveFrames draws each
 * finished frame through FrameConverter, which converts it to RGB24 and copies it into an image;
 * upright then applies the stream's display orientation. Both readers add up the bytes of the
 * images they hold and give up with an error once the caller's limit is passed. FFmpeg objects
 * belong to unique_ptr wrappers or to the converter, so an early return releases them.
 */
#include "video/videoreader.h"

#include "video/yuvcolourspace.h"

#include "common/statusbuilder.h"
#include "common/statuscontroller.h"
#include "viewdecoder/viewdecoder.h"

#include <QDebug>
#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// FFmpeg's free functions take the address of a pointer so that they can null it. Here that nulls
// only the operator's own parameter, which is enough because unique_ptr drops its copy itself.
struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using InputPointer = std::unique_ptr<AVFormatContext, InputCloser>;
using CodecContextPointer = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePointer = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPointer = std::unique_ptr<AVPacket, PacketFreer>;

// A null controller means that nobody is watching; this function and isInterrupted both accept it,
// so callers need no check. The value is narrowed to eight bits, and callers pass 0 to 100.
void reportProgress(const std::shared_ptr<StatusController>& statusController, int value) {
    if (!statusController)
        return;
    statusController->setStatus(StatusBuilder::builder()
                                    ->setMessage(QStringLiteral("%p%"))
                                    ->setValue(static_cast<std::uint8_t>(value))
                                    ->setIndeterminate(false)
                                    ->build());
}

bool isInterrupted(const std::shared_ptr<StatusController>& statusController) {
    return statusController && statusController->isInterrupted();
}

// The limit is shown in MiB with one decimal: 4 << 30 bytes read as 4096.0.
QString memoryLimitError(std::size_t limit, const QString& path) {
    return QStringLiteral("Frames exceed the memory limit of %1 MiB: %2")
        .arg(QString::number(static_cast<double>(limit) / (1 << 20), 'f', 1), path);
}

// Packet time as a share of 0 ... 99 of the stream's duration, truncated.
int packetProgress(std::int64_t pts, std::int64_t duration) {
    // Streams may begin with negative times, which count as no progress.
    if (pts <= 0)
        return 0;
    // Beyond this bound pts * 99 would overflow 64 bits.
    if (pts > std::numeric_limits<std::int64_t>::max() / 99)
        return 99;
    // The caller ensures a duration of at least 1. A pts of 500 in 1000 gives 49500 / 1000 = 49; a
    // pts past the duration is held at 99, since 100 is reported only after the decoder has been
    // drained.
    return static_cast<int>(std::clamp<std::int64_t>(pts * 99 / duration, 0, 99));
}

// RGB24 conversion that follows the decoded frames: the converter and its frame
// are made again whenever a frame's size or pixel format changes, and the converter
// is told the colour space of every YUV frame.
class FrameConverter final {
public:
    FrameConverter() = default;
    // The converter owns two raw FFmpeg pointers, so a copy would free them twice.
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;
    ~FrameConverter() {
        sws_freeContext(m_context);
        av_frame_free(&m_rgb);
    }

    // Makes what the given size and format need and keeps the rest, so a run of equal frames costs
    // only comparisons. The remembered size and format are set only once the matching object
    // exists, which lets the next call start afresh after a failure.
    bool prepare(int width, int height, AVPixelFormat format) {
        if (width <= 0 || height <= 0 || format == AV_PIX_FMT_NONE)
            return false;
        // Made here rather than through swscale's cache, which makes the yuvj formats
        // anew at every call and so drops the colour space they were given.
        if (!m_context || width != m_width || height != m_height || format != m_format) {
            // The remembered colour space goes with the old context: a new one knows only the
            // default, and a stale value would make applyColourSpace skip a call that is needed.
            sws_freeContext(m_context);
            m_colourSpace.reset();
            m_format = AV_PIX_FMT_NONE;
            m_context = sws_getContext(width, height, format, width, height, AV_PIX_FMT_RGB24, SWS_BICUBIC,
                                       nullptr, nullptr, nullptr);
            if (!m_context)
                return false;
            m_format = format;
        }
        // A change of format alone keeps the RGB frame, whose layout depends only on the size.
        // This test has to follow the one above, as both compare with the old size.
        if (width != m_width || height != m_height) {
            // allocateRgbFrame frees the old frame at once, so the old size must not outlive it if
            // the allocation fails.
            m_width = 0;
            m_height = 0;
            if (!allocateRgbFrame(width, height))
                return false;
            m_width = width;
            m_height = height;
        }
        return true;
    }

    // The order matters: prepare may replace the context, and the colour space must be set on the
    // one that sws_scale then uses. The result holds its own pixels, so the next call may
    // overwrite the RGB frame.
    std::optional<QImage> convert(const AVFrame& frame) {
        const auto format = static_cast<AVPixelFormat>(frame.format);
        if (!prepare(frame.width, frame.height, format))
            return std::nullopt;
        if (YuvColourSpace::isYuv(format) && !applyColourSpace(YuvColourSpace::ofFrame(frame)))
            return std::nullopt;
        if (sws_scale(m_context, frame.data, frame.linesize, 0, frame.height, m_rgb->data, m_rgb->linesize) <
            0)
            return std::nullopt;
        QImage image(frame.width, frame.height, QImage::Format_RGB888);
        if (image.isNull())
            return std::nullopt;
        // Both sides have rows of their own stride, each at least a row of pixels long.
        const auto rowBytes = static_cast<std::size_t>(frame.width) * 3;
        // A single copy of the whole buffer would shear the picture where strides differ: at 1918
        // pixels a row has 5754 bytes, which QImage pads to 5756 while FFmpeg uses an alignment of
        // its own.
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(image.scanLine(y),
                        m_rgb->data[0] + static_cast<std::ptrdiff_t>(y) * m_rgb->linesize[0], rowBytes);
        return image;
    }

private:
    // FFmpeg's own frame buffer: its rows are aligned and padded for the vector
    // code, which writes whole blocks past the last pixel of a row.
    bool allocateRgbFrame(int width, int height) {
        av_frame_free(&m_rgb);
        m_rgb = av_frame_alloc();
        if (!m_rgb)
            return false;
        m_rgb->format = AV_PIX_FMT_RGB24;
        m_rgb->width = width;
        m_rgb->height = height;
        return av_frame_get_buffer(m_rgb, 0) >= 0;
    }

    bool applyColourSpace(const YuvColourSpace& colourSpace) {
        if (m_colourSpace == colourSpace)
            return true;
        if (!colourSpace.applyAsSource(m_context))
            return false;
        // Remembered only after swscale accepted it, so a refused colour space is never taken for
        // the current one.
        m_colourSpace = colourSpace;
        return true;
    }

    SwsContext* m_context = nullptr;
    AVFrame* m_rgb = nullptr;
    int m_width = 0;
    int m_height = 0;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
    // What the converter was last told; none while it has swscale's default.
    std::optional<YuvColourSpace> m_colourSpace;
};

// The name of a high-dynamic-range transfer, which the reader does not tone map.
const char* hdrTransferName(AVColorTransferCharacteristic transfer) {
    // Null stands for all other transfers and keeps readVideoFile from warning.
    switch (transfer) {
    case AVCOL_TRC_SMPTE2084: return "PQ";
    case AVCOL_TRC_ARIB_STD_B67: return "HLG";
    default: return nullptr;
    }
}

// How a stream's frames are turned upright: clockwise quarter turns, then a
// horizontal mirror.
struct DisplayOrientation {
    int quarterTurns = 0;
    bool mirrored = false;

    bool isIdentity() const { return quarterTurns == 0 && !mirrored; }
};

// The stream's display matrix rounded to the nearest quarter turn. A mirrored
// matrix is a rotation followed by a horizontal flip (a vertical one is the
// same flip after a half turn); a singular one is ignored.
DisplayOrientation displayOrientation(const AVCodecParameters& parameters) {
    // A stream without a matrix, or with one too short for nine 32-bit values, counts as upright
    // already.
    const AVPacketSideData* side = av_packet_side_data_get(
        parameters.coded_side_data, parameters.nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    if (!side || side->size < static_cast<std::size_t>(9 * sizeof(std::int32_t)))
        return {};
    std::int32_t matrix[9];
    // Side data is a plain byte array, so it is copied rather than read through a cast pointer;
    // the copy can also be flipped below without touching the stream.
    std::memcpy(matrix, side->data, sizeof(matrix));
    // The determinant of the upper left 2x2 part, negative exactly when the matrix mirrors. It is
    // computed in double because the products of two 32-bit values do not fit into 32 bits.
    const double determinant =
        static_cast<double>(matrix[0]) * matrix[4] - static_cast<double>(matrix[1]) * matrix[3];
    DisplayOrientation orientation;
    // The flip is taken out of the matrix first, so that the angle read next is that of a pure
    // rotation.
    orientation.mirrored = determinant < 0;
    if (orientation.mirrored)
        av_display_matrix_flip(matrix, 1, 0);
    // Counter-clockwise degrees; the frame is turned clockwise by its opposite.
    const double angle = av_display_rotation_get(matrix);
    if (std::isnan(angle))
        return {};
    // Brought into 0 to 3, as % keeps the sign in C++: an angle of 90 gives -1, then (-1 + 4) % 4
    // = 3 clockwise turns; an angle of -90 gives 1.
    const long quarters = std::lround(-angle / 90.0);
    orientation.quarterTurns = static_cast<int>(((quarters % 4) + 4) % 4);
    return orientation;
}

// The turn comes before the mirror, the order in which displayOrientation took them apart;
// swapping them would turn a mirrored picture the wrong way at one or three quarter turns. Those
// turns also exchange width and height.
QImage upright(const QImage& image, DisplayOrientation orientation) {
    QImage turned = orientation.quarterTurns == 0
                        ? image
                        : image.transformed(QTransform().rotate(90.0 * orientation.quarterTurns));
    if (orientation.mirrored)
        turned.mirror(true, false);
    return turned;
}

} // namespace

std::expected<VideoReader::Frames, QString>
VideoReader::readVideoFile(const QString& path, std::shared_ptr<StatusController> statusController,
                           std::size_t memoryLimit) {
    const QByteArray fileName = path.toUtf8();
    AVFormatContext* rawInput = nullptr;
    if (avformat_open_input(&rawInput, fileName.constData(), nullptr, nullptr) < 0)
        return std::unexpected(QStringLiteral("Failed to open input file: %1").arg(path));
    // Wrapped only after success, because a failed avformat_open_input leaves nothing to close.
    // Being declared before the codec, the input is closed after it, and the stream pointer below
    // stays valid throughout.
    const InputPointer input(rawInput);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return std::unexpected(QStringLiteral("Failed to find stream info in: %1").arg(path));

    const AVStream* stream = nullptr;
    for (unsigned int i = 0; i < input->nb_streams && !stream; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            stream = input->streams[i];
    }
    // A file without a video stream and one with an unsupported codec end in the same error.
    const AVCodec* decoder = stream ? avcodec_find_decoder(stream->codecpar->codec_id) : nullptr;
    if (!decoder)
        return std::unexpected(QStringLiteral("No video stream or decoder found in: %1").arg(path));

    const CodecContextPointer codec(avcodec_alloc_context3(decoder));
    if (!codec)
        return std::unexpected(QStringLiteral("Failed to allocate codec context"));
    if (avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
        return std::unexpected(QStringLiteral("Failed to copy codec parameters"));
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return std::unexpected(QStringLiteral("Failed to open codec"));

    const DisplayOrientation orientation = displayOrientation(*stream->codecpar);
    FrameConverter converter;
    // An unusable size or pixel format is refused here, before any packet is read. Should the
    // frames turn out different from what the codec announced, convert adapts to them.
    if (!converter.prepare(codec->width, codec->height, codec->pix_fmt))
        return std::unexpected(QStringLiteral("Failed to create sws context"));

    const FramePointer frame(av_frame_alloc());
    const PacketPointer packet(av_packet_alloc());
    if (!frame || !packet)
        return std::unexpected(QStringLiteral("Failed to allocate FFmpeg frames/packet"));

    Frames frames;
    std::size_t heldBytes = 0;
    bool hdrReported = false;
    // Takes every frame the decoder has ready; an error text ends the whole read.
    const auto receiveFrames = [&]() -> std::optional<QString> {
        // Any non-zero result ends the loop without an error, be it that the decoder wants more
        // input, is drained or has failed.
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            if (const char* transfer = hdrTransferName(frame->color_trc); transfer && !hdrReported) {
                qWarning() << "VideoReader: HDR video of the" << transfer
                           << "transfer is read without tone mapping:" << path;
                hdrReported = true;
            }
            std::optional<QImage> image = converter.convert(*frame);
            // The image already has its own copy of the pixels, so the decoder's buffer can go
            // back before the result is checked.
            av_frame_unref(frame.get());
            if (!image)
                return QStringLiteral("Failed to create sws context");
            if (!orientation.isIdentity())
                image = upright(*image, orientation);
            // Counted after conversion and turning, with row padding included. The frame that
            // crosses the limit is therefore made but not kept, and the frames gathered so far are
            // dropped with the error.
            heldBytes += static_cast<std::size_t>(image->sizeInBytes());
            if (heldBytes > memoryLimit)
                return memoryLimitError(memoryLimit, path);
            frames.push_back(std::move(*image));
        }
        return std::nullopt;
    };

    // In the stream's own time base, like the packet times, so the two can be divided directly. An
    // unknown duration is negative and turns progress reports off.
    const std::int64_t duration = stream->duration;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (isInterrupted(statusController)) {
            av_packet_unref(packet.get());
            break;
        }
        std::optional<QString> error;
        // Packets of other streams, such as audio, are read and dropped.
        if (packet->stream_index == stream->index) {
            if (duration >= 1 && packet->pts != AV_NOPTS_VALUE)
                reportProgress(statusController, packetProgress(packet->pts, duration));
            // A packet the decoder refuses is skipped.
            if (avcodec_send_packet(codec.get(), packet.get()) == 0)
                error = receiveFrames();
        }
        // The packet is reused by the next av_read_frame, so its data is released on each pass,
        // whether it was decoded or not.
        av_packet_unref(packet.get());
        if (error)
            return std::unexpected(*error);
    }
    // Catches both the break above and an interruption during the last packet; no partial result
    // is returned.
    if (isInterrupted(statusController))
        return std::unexpected(QStringLiteral("Cancelled"));

    // A null packet tells the decoder that the input is over, so that it hands out the frames it
    // still holds back for reordering. Without it the end of the video would be missing.
    avcodec_send_packet(codec.get(), nullptr);
    if (std::optional<QString> error = receiveFrames())
        return std::unexpected(*error);
    reportProgress(statusController, 100);

    qDebug() << "VideoReader: Decoded" << frames.size() << "frames from" << path;
    return frames;
}

std::expected<VideoReader::Frames, QString>
VideoReader::readImageSequence(const QList<QString>& paths,
                               std::shared_ptr<StatusController> statusController, std::size_t memoryLimit) {
    // An empty list skips the loop and gives an empty result without any progress report.
    Frames images;
    images.reserve(static_cast<std::size_t>(paths.size()));
    std::size_t heldBytes = 0;
    const qsizetype count = paths.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString& path = paths[i];
        const std::expected<ViewDecoder::Header, QString> header = ViewDecoder::inspect(path);
        if (!header)
            return std::unexpected(ViewDecoder::message(path, header.error()));
        // Refused before decoding: the view comes as 32-bit pixels of its upright size.
        const QSize size = header->size;
        // A view of 4000 x 3000 is expected to take 48,000,000 bytes. Negative sides, as in an
        // invalid QSize, count as 0 so that the cast cannot turn them into huge values.
        const std::size_t expectedBytes = static_cast<std::size_t>(std::max(size.width(), 0)) *
                                          static_cast<std::size_t>(std::max(size.height(), 0)) * 4;
        if (heldBytes + expectedBytes > memoryLimit)
            return std::unexpected(memoryLimitError(memoryLimit, path));
        std::expected<QImage, QString> image = ViewDecoder::readImage(path);
        if (!image)
            return std::unexpected(ViewDecoder::message(path, image.error()));
        // The limit is checked again with the real size, since the decoded image may differ from
        // the estimate.
        heldBytes += static_cast<std::size_t>(image->sizeInBytes());
        if (heldBytes > memoryLimit)
            return std::unexpected(memoryLimitError(memoryLimit, path));
        images.push_back(std::move(*image));
        // Three paths report 33, 66 and 100. Interruption is looked at after each image, so it
        // yields the error even when the last one has just been loaded.
        reportProgress(statusController, static_cast<int>(100 * (i + 1) / count));
        if (isInterrupted(statusController))
            return std::unexpected(QStringLiteral("Cancelled"));
    }
    qDebug() << "VideoReader: Loaded" << images.size() << "images from sequence";
    return images;
}
