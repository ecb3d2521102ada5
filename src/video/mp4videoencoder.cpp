#include "video/mp4videoencoder.h"

#include "video/yuvcolourspace.h"

#include "common/devicewriter.h"
#include "common/safesavefile.h"

#include <QDebug>
#include <QObject>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace {
// FFmpeg's text for an error code, logged unquoted through constData().
QByteArray errorText(int code) {
    char buffer[64] = {};
    av_strerror(code, buffer, sizeof(buffer));
    return QByteArray(buffer);
}
} // namespace

// The temporary file the muxer writes, and why its first write failed: a later
// seek clears the file's own error.
struct Mp4Output {
    explicit Mp4Output(const QString& fileName)
        : file(fileName) {}
    SafeSaveFile file;
    QString writeError;

    QString reason(int result) const {
        if (!writeError.isEmpty())
            return writeError;
        return file.error() != QFileDevice::NoError ? file.errorString()
                                                    : QString::fromUtf8(errorText(result));
    }
};

namespace {
constexpr int GopSize = 12;
constexpr int BitRate = 4'000'000;
constexpr int IoBufferSize = 64 * 1024;
// The frames are sRGB: BT.709 primaries and the sRGB curve.
constexpr AVColorPrimaries FramePrimaries = AVCOL_PRI_BT709;
constexpr AVColorTransferCharacteristic FrameTransfer = AVCOL_TRC_IEC61966_2_1;

// Coded in the matrix players assume for the size, so that even one that ignores
// the colour description decodes it right.
YuvColourSpace codedColourSpace(int width, int height) {
    return {YuvColourSpace::untaggedMatrix(width, height), false};
}

// FFmpeg's own buffer, aligned and padded for the converter's vector code.
bool allocateBuffer(AVFrame* frame, AVPixelFormat format, int width, int height) {
    frame->format = format;
    frame->width = width;
    frame->height = height;
    return av_frame_get_buffer(frame, 0) >= 0;
}

int writeOutput(void* opaque, const uint8_t* buffer, int size) {
    auto* output = static_cast<Mp4Output*>(opaque);
    if (DeviceWriter::writeAll(output->file, reinterpret_cast<const char*>(buffer), size))
        return size;
    if (output->writeError.isEmpty())
        output->writeError = output->file.errorString();
    return AVERROR(EIO);
}

// The MP4 muxer goes back to fill in box sizes once it knows them.
int64_t seekOutput(void* opaque, int64_t offset, int whence) {
    SafeSaveFile* file = &static_cast<Mp4Output*>(opaque)->file;
    qint64 position = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return file->size();
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = file->pos() + offset; break;
    case SEEK_END: position = file->size() + offset; break;
    default: return AVERROR(EINVAL);
    }
    return position >= 0 && file->seek(position) ? position : AVERROR(EIO);
}

} // namespace

Mp4VideoEncoder::Mp4VideoEncoder(QString fileName, std::uint16_t width, std::uint16_t height,
                                 std::uint16_t fps, bool backAndForth, QString tmpDir)
    : m_fileName(std::move(fileName))
    , m_width(width)
    , m_height(height)
    , m_fps(fps)
    , m_backAndForth(backAndForth)
    , m_frames(tmpDir, QSize(width, height), QStringLiteral("MP4 Encoder:")) {}

// An unfinished video's temporary file goes with m_output; the output was never touched.
Mp4VideoEncoder::~Mp4VideoEncoder() { cleanup(); }

void Mp4VideoEncoder::logAvailableEncoders() const {
    qDebug() << "Available H.264 encoders:";
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
        if (av_codec_is_encoder(codec) && codec->id == AV_CODEC_ID_H264)
            qDebug() << "  -" << codec->name << ":" << (codec->long_name ? codec->long_name : "");
    }
}

void Mp4VideoEncoder::begin() {
    cleanup();
    m_frames.clear();
    m_finished = false;
    m_initialized = false;

    qDebug() << "MP4 Encoder: Looking for libopenh264 encoder...";
    qDebug() << "MP4 Encoder: FFmpeg avcodec version:" << avcodec_version();

    if (!m_frames.isValid()) {
        qCritical() << "MP4 Encoder Error: Could not create temporary folder:" << m_frames.errorString();
        return;
    }
    // 4:2:0 needs whole chroma samples.
    if (m_width == 0 || m_height == 0 || m_width % 2 != 0 || m_height % 2 != 0) {
        qCritical() << "MP4 Encoder Error: Frame size must be even and not empty:" << m_width << "x"
                    << m_height;
        return;
    }
    if (m_fps == 0) {
        qCritical() << "MP4 Encoder Error: Frame rate must not be 0";
        return;
    }

    m_encoder = std::make_unique<H264Encoder>();
    if (!m_encoder->isCreated()) {
        qCritical() << "MP4 Encoder Error: OpenH264 encoder could not be created.";
        qCritical() << "This usually means libopenh264.so cannot be loaded at runtime.";
        qCritical() << "Check that libopenh264.so.8 is in the library search path.";
        logAvailableEncoders();
        m_encoder.reset();
        return;
    }
    qDebug() << "MP4 Encoder: Found OpenH264 encoder:"
             << QStringLiteral("OpenH264 %1").arg(H264Encoder::version()).toUtf8().constData();

    const QByteArray fileName = m_fileName.toUtf8();
    if (avformat_alloc_output_context2(&m_formatContext, nullptr, "mp4", fileName.constData()) < 0 ||
        !m_formatContext) {
        qCritical() << "Could not allocate output format context";
        cleanup();
        return;
    }
    m_stream = avformat_new_stream(m_formatContext, nullptr);
    if (!m_stream) {
        qCritical() << "Could not allocate video stream";
        cleanup();
        return;
    }

    H264Encoder::Settings settings;
    settings.width = m_width;
    settings.height = m_height;
    settings.fps = m_fps;
    settings.bitRate = BitRate;
    settings.gopSize = GopSize;
    const YuvColourSpace colourSpace = codedColourSpace(m_width, m_height);
    settings.colourPrimaries = FramePrimaries;
    settings.transferCharacteristics = FrameTransfer;
    settings.matrixCoefficients = colourSpace.matrix();
    settings.fullRange = colourSpace.isFullRange();
    if (const int result = m_encoder->open(settings); result != 0) {
        qCritical() << "Could not open codec:" << H264Encoder::errorText(result).constData();
        cleanup();
        return;
    }

    // The stream parameters FFmpeg would copy from its codec context; the MP4
    // muxer turns the Annex-B parameter sets into its global header.
    const std::expected<QByteArray, int> parameterSets = m_encoder->parameterSets();
    AVCodecParameters* parameters = m_stream->codecpar;
    if (!parameterSets || parameterSets->isEmpty()) {
        qCritical() << "Could not copy codec parameters";
        cleanup();
        return;
    }
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = AV_CODEC_ID_H264;
    parameters->width = m_width;
    parameters->height = m_height;
    parameters->format = AV_PIX_FMT_YUV420P;
    parameters->bit_rate = BitRate;
    parameters->profile = AV_PROFILE_H264_CONSTRAINED_BASELINE;
    parameters->video_delay = 0;
    // The container says it too, in its colr box.
    parameters->color_primaries = FramePrimaries;
    parameters->color_trc = FrameTransfer;
    parameters->color_space = colourSpace.matrix();
    parameters->color_range = colourSpace.isFullRange() ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    parameters->extradata = static_cast<uint8_t*>(
        av_mallocz(static_cast<size_t>(parameterSets->size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!parameters->extradata) {
        qCritical() << "Could not copy codec parameters";
        cleanup();
        return;
    }
    std::memcpy(parameters->extradata, parameterSets->constData(),
                static_cast<size_t>(parameterSets->size()));
    parameters->extradata_size = static_cast<int>(parameterSets->size());

    m_stream->time_base = AVRational{1, m_fps};
    m_stream->avg_frame_rate = AVRational{m_fps, 1};

    if (!openOutput()) {
        cleanup();
        return;
    }
    if (const int result = avformat_write_header(m_formatContext, nullptr); result < 0) {
        qCritical() << "Error writing header:" << errorText(result).constData();
        failOutput(m_output->reason(result));
        cleanup();
        return;
    }

    m_frame = av_frame_alloc();
    m_rgbFrame = av_frame_alloc();
    if (!m_frame || !m_rgbFrame) {
        qCritical() << "Could not allocate frame";
        cleanup();
        return;
    }
    if (!allocateBuffer(m_frame, AV_PIX_FMT_YUV420P, m_width, m_height) ||
        !allocateBuffer(m_rgbFrame, AV_PIX_FMT_RGB24, m_width, m_height)) {
        qCritical() << "Could not allocate frame buffer";
        cleanup();
        return;
    }
    m_packet = av_packet_alloc();
    if (!m_packet) {
        qCritical() << "Could not allocate packet";
        cleanup();
        return;
    }
    m_swsContext = sws_getContext(m_width, m_height, AV_PIX_FMT_RGB24, m_width, m_height, AV_PIX_FMT_YUV420P,
                                  SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_swsContext || !colourSpace.applyAsDestination(m_swsContext)) {
        qCritical() << "MP4 Encoder Error: Could not initialize scaler";
        cleanup();
        return;
    }
    m_initialized = true;
    qDebug() << "MP4 Encoder: Initialization successful, output file:" << m_fileName;
}

bool Mp4VideoEncoder::openOutput() {
    m_output = std::make_unique<Mp4Output>(m_fileName);
    // The I/O context buffers; unbuffered, a full disk fails a write with its cause.
    if (!m_output->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCritical() << "Could not open output file:" << m_output->file.errorString();
        failOutput(m_output->file.errorString());
        return false;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
    if (buffer)
        m_formatContext->pb =
            avio_alloc_context(buffer, IoBufferSize, 1, m_output.get(), nullptr, writeOutput, seekOutput);
    if (!m_formatContext->pb) {
        av_free(buffer);
        qCritical() << "Could not open output file: out of memory";
        failOutput(QObject::tr("Out of memory"));
        return false;
    }
    m_formatContext->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

void Mp4VideoEncoder::failOutput(const QString& reason) {
    fail(QObject::tr("Cannot write the video file \"%1\": %2").arg(m_fileName, reason));
}

void Mp4VideoEncoder::addFrame(const QImage& frame) {
    if (!m_initialized) {
        qWarning() << "MP4 Encoder: Skipping addFrame - encoder not initialized";
        return;
    }
    m_frames.store(frame);
}

void Mp4VideoEncoder::end() {
    if (!m_initialized || !m_encoder || !m_formatContext) {
        qCritical() << "MP4 Encoder Error: Cannot encode - encoder not properly initialized";
        return;
    }
    qDebug() << "MP4 Encoder: Starting encoding of" << m_frames.paths().size() << "frames";

    encodeStoredFrames(m_frames, m_backAndForth,
                       [this](const QImage& image, qsizetype index) { encodeFrame(image, index); });
    flushEncoder();
    int result = av_write_trailer(m_formatContext);
    if (result >= 0) {
        avio_flush(m_formatContext->pb);
        result = m_formatContext->pb->error;
    }
    // Any write that failed on the way (a full disk) shows here at the latest.
    const bool encoded = result >= 0 && m_output->writeError.isEmpty();
    if (!encoded || !m_output->file.commit()) {
        const QString reason = encoded ? m_output->file.errorString() : m_output->reason(result);
        qCritical() << "MP4 Encoder Error: Failed to write the file:" << reason;
        m_output->file.discard();
        failOutput(reason);
        return;
    }
    m_finished = true;
    qDebug() << "MP4 Encoder: Encoding completed successfully, file:" << m_fileName;
}

void Mp4VideoEncoder::encodeFrame(const QImage& image, std::int64_t pts) {
    if (av_frame_make_writable(m_frame) < 0) {
        qCritical() << "Could not make frame writable";
        return;
    }
    // The converter was set up for the encoder's size; the image's rows are copied into
    // its padded source at their own strides.
    const QImage rgb = FrameStore::fitted(image, QSize(m_width, m_height));
    const auto rowBytes = static_cast<std::size_t>(m_width) * 3;
    for (int y = 0; y < m_height; ++y)
        std::memcpy(m_rgbFrame->data[0] + static_cast<std::ptrdiff_t>(y) * m_rgbFrame->linesize[0],
                    rgb.constScanLine(y), rowBytes);
    sws_scale(m_swsContext, m_rgbFrame->data, m_rgbFrame->linesize, 0, m_height, m_frame->data,
              m_frame->linesize);
    m_frame->pts = pts;

    const uint8_t* const planes[3] = {m_frame->data[0], m_frame->data[1], m_frame->data[2]};
    const int strides[3] = {m_frame->linesize[0], m_frame->linesize[1], m_frame->linesize[2]};
    const std::expected<H264Encoder::AccessUnit, int> unit = m_encoder->encode(planes, strides, pts);
    if (!unit) {
        qCritical() << "Error sending frame to encoder:" << H264Encoder::errorText(unit.error()).constData();
        return;
    }
    writeAccessUnit(*unit, pts);
}

bool Mp4VideoEncoder::writeAccessUnit(const H264Encoder::AccessUnit& unit, std::int64_t pts) {
    if (unit.data.isEmpty())
        return true;
    if (const int result = av_new_packet(m_packet, static_cast<int>(unit.data.size())); result < 0) {
        qCritical() << "Error receiving packet:" << errorText(result).constData();
        return false;
    }
    std::memcpy(m_packet->data, unit.data.constData(), static_cast<size_t>(unit.data.size()));
    if (unit.keyFrame)
        m_packet->flags |= AV_PKT_FLAG_KEY;
    m_packet->pts = pts;
    m_packet->dts = pts;
    m_packet->duration = 1;
    av_packet_rescale_ts(m_packet, AVRational{1, m_fps}, m_stream->time_base);
    m_packet->stream_index = m_stream->index;
    const int result = av_interleaved_write_frame(m_formatContext, m_packet);
    av_packet_unref(m_packet);
    if (result < 0) {
        qCritical() << "Error writing packet:" << errorText(result).constData();
        return false;
    }
    return true;
}

void Mp4VideoEncoder::flushEncoder() {
    // OpenH264 returns every frame from its own call and holds none back; the
    // muxer's interleaving queue is emptied by the trailer.
}

void Mp4VideoEncoder::cleanup() {
    if (m_swsContext) {
        sws_freeContext(m_swsContext);
        m_swsContext = nullptr;
    }
    if (m_packet)
        av_packet_free(&m_packet);
    if (m_frame)
        av_frame_free(&m_frame);
    if (m_rgbFrame)
        av_frame_free(&m_rgbFrame);
    m_encoder.reset();
    if (m_formatContext) {
        if (m_formatContext->pb) {
            av_freep(&m_formatContext->pb->buffer);
            avio_context_free(&m_formatContext->pb);
        }
        avformat_free_context(m_formatContext);
        m_formatContext = nullptr;
        m_stream = nullptr;
    }
    m_output.reset();
    m_initialized = false;
}
