/*
 * Turns RGB images into YUV video files through FFmpeg, and reads such files back as pixels or as
 * colour tags. Writing converts each image with chosen luma weights and range, then passes it
 * through encoder and muxer. Decoding to pixels takes weights and range from the decoded frame
 * itself, so a wrong tag shows as wrong colours. The two tag readers convert no pixels: one takes
 * the demuxer's stream parameters, the other the first frame of a decoder that was not given the
 * container's colours. The three readers share one input wrapper, which must be opened before its
 * parameters are used.
 */
#include "yuvtestvideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Luma weights of red and blue; green takes the rest.
struct LumaWeights {
    double kr = 0.0;
    double kb = 0.0;
};

LumaWeights weightsOf(YuvTestVideo::Matrix matrix) {
    switch (matrix) {
    case YuvTestVideo::Matrix::Bt709: return {0.2126, 0.0722};
    case YuvTestVideo::Matrix::Bt470bg:
    case YuvTestVideo::Matrix::Smpte170m: return {0.299, 0.114};
    case YuvTestVideo::Matrix::Bt2020: return {0.2627, 0.0593};
    case YuvTestVideo::Matrix::Smpte240m: return {0.212, 0.087};
    case YuvTestVideo::Matrix::Fcc: return {0.30, 0.11};
    }
    return {};
}

AVColorSpace tagOf(YuvTestVideo::Matrix matrix) {
    switch (matrix) {
    case YuvTestVideo::Matrix::Bt709: return AVCOL_SPC_BT709;
    case YuvTestVideo::Matrix::Bt470bg: return AVCOL_SPC_BT470BG;
    case YuvTestVideo::Matrix::Smpte170m: return AVCOL_SPC_SMPTE170M;
    case YuvTestVideo::Matrix::Bt2020: return AVCOL_SPC_BT2020_NCL;
    case YuvTestVideo::Matrix::Smpte240m: return AVCOL_SPC_SMPTE240M;
    case YuvTestVideo::Matrix::Fcc: return AVCOL_SPC_FCC;
    }
    return AVCOL_SPC_UNSPECIFIED;
}

// Inverts tagOf by trying each matrix in the list, so a matrix added to the enum must be added
// here as well. A tag outside the list, such as unspecified, gives nullopt, which decodeAsTagged
// treats as failure.
std::optional<LumaWeights> weightsOfTag(AVColorSpace tag) {
    for (const auto matrix :
         {YuvTestVideo::Matrix::Bt709, YuvTestVideo::Matrix::Bt470bg, YuvTestVideo::Matrix::Smpte170m,
          YuvTestVideo::Matrix::Bt2020, YuvTestVideo::Matrix::Smpte240m, YuvTestVideo::Matrix::Fcc}) {
        if (tagOf(matrix) == tag)
            return weightsOf(matrix);
    }
    return std::nullopt;
}

// Code values of one pixel: luma, blue and red difference.
struct Yuv {
    double y = 0.0;
    double cb = 0.0;
    double cr = 0.0;
};

// Full range spans 0 ... 255 for all three; limited range 16 ... 235 for luma and
// 16 ... 240 for the differences.
Yuv toYuv(QRgb rgb, LumaWeights w, bool fullRange) {
    const double r = qRed(rgb) / 255.0;
    const double g = qGreen(rgb) / 255.0;
    const double b = qBlue(rgb) / 255.0;
    const double y = w.kr * r + (1.0 - w.kr - w.kb) * g + w.kb * b;
    // Blue minus luma peaks at 1 - kb, so the divisor brings the difference into -0.5 ... 0.5.
    // Pure blue with kb 0.114 has y 0.114 and pb 0.886 / 1.772 = 0.5, which is 240 in limited
    // range.
    const double pb = (b - y) / (2.0 * (1.0 - w.kb));
    const double pr = (r - y) / (2.0 * (1.0 - w.kr));
    // A full-range difference can reach 128 + 127.5 = 255.5, one step beyond a byte; codeValue
    // clamps it to 255.
    if (fullRange)
        return {255.0 * y, 128.0 + 255.0 * pb, 128.0 + 255.0 * pr};
    return {16.0 + 219.0 * y, 128.0 + 224.0 * pb, 128.0 + 224.0 * pr};
}

// Undoes toYuv, and needs the same weights and range to give the colours back. Limited luma 16
// becomes 0 and 235 becomes 1.
QRgb toRgb(Yuv yuv, LumaWeights w, bool fullRange) {
    const double y = fullRange ? yuv.y / 255.0 : (yuv.y - 16.0) / 219.0;
    const double pb = (yuv.cb - 128.0) / (fullRange ? 255.0 : 224.0);
    const double pr = (yuv.cr - 128.0) / (fullRange ? 255.0 : 224.0);
    const double r = y + 2.0 * (1.0 - w.kr) * pr;
    const double b = y + 2.0 * (1.0 - w.kb) * pb;
    // Green has no difference signal of its own: it is what remains of luma once red and blue are
    // known, so it must be computed after them.
    const double g = (y - w.kr * r - w.kb * b) / (1.0 - w.kr - w.kb);
    // YUV codes can name colours outside RGB. Limited 16, 128, 240 with the BT.601 weights gives
    // red 0.701 but green about -0.36, which is clamped to 0.
    const auto level = [](double v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return qRgb(level(r), level(g), level(b));
}

// Clamps before narrowing, since a value above 255 would not fit the byte.
std::uint8_t codeValue(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// The image in the frame's planes; the chroma of 4:2:0 is the mean over each block's pixels.
void fillFrame(const QImage& image, AVFrame& frame, LumaWeights w, bool fullRange) {
    const int width = frame.width;
    const int height = frame.height;
    const bool subsampled = frame.format == AV_PIX_FMT_YUV420P;
    const int step = subsampled ? 2 : 1;
    // This format stores one QRgb per pixel, which the cast of the scan lines below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; y += step) {
        for (int x = 0; x < width; x += step) {
            double cb = 0.0;
            double cr = 0.0;
            int count = 0;
            // The size checks cut blocks short at an odd right or bottom edge. In a 3 x 3 image
            // the last 4:2:0 block holds one pixel, so the mean divides by count and not by 4.
            for (int dy = 0; dy < step && y + dy < height; ++dy) {
                for (int dx = 0; dx < step && x + dx < width; ++dx) {
                    const Yuv yuv =
                        toYuv(reinterpret_cast<const QRgb*>(rgb.constScanLine(y + dy))[x + dx], w, fullRange);
                    // Rows are addressed by linesize, as FFmpeg may pad them beyond the width.
                    frame.data[0][(y + dy) * frame.linesize[0] + x + dx] = codeValue(yuv.y);
                    cb += yuv.cb;
                    cr += yuv.cr;
                    ++count;
                }
            }
            frame.data[1][(y / step) * frame.linesize[1] + x / step] = codeValue(cb / count);
            frame.data[2][(y / step) * frame.linesize[2] + x / step] = codeValue(cr / count);
        }
    }
}

const char* encoderName(YuvTestVideo::Codec codec) {
    switch (codec) {
    case YuvTestVideo::Codec::H264: return "libx264";
    case YuvTestVideo::Codec::Vp8: return "libvpx";
    case YuvTestVideo::Codec::Vp9: return "libvpx-vp9";
    }
    return "";
}

// Must run before avcodec_open2, when the encoders read these options. The results of the setters
// are not checked, so an option that an encoder lacks does not stop the write.
void setQuality(AVCodecContext& context, YuvTestVideo::Codec codec) {
    switch (codec) {
    case YuvTestVideo::Codec::H264:
        av_opt_set(context.priv_data, "preset", "ultrafast", 0);
        av_opt_set_int(context.priv_data, "qp", 0, 0); // lossless
        break;
    case YuvTestVideo::Codec::Vp8:
        // VP8 has no lossless mode; a high bit rate and a quantizer held to 0 ... 4 keep the loss
        // small instead.
        context.bit_rate = 20'000'000;
        context.qmin = 0;
        context.qmax = 4;
        av_opt_set(context.priv_data, "deadline", "realtime", 0);
        break;
    case YuvTestVideo::Codec::Vp9:
        av_opt_set_int(context.priv_data, "lossless", 1, 0);
        av_opt_set(context.priv_data, "deadline", "realtime", 0);
        av_opt_set_int(context.priv_data, "cpu-used", 8, 0);
        break;
    }
    // Without lookahead the libvpx encoders need not hold frames back before giving out packets.
    av_opt_set_int(context.priv_data, "lag-in-frames", 0, 0);
}

// Drains the encoder after each frame sent. EAGAIN means that it wants another frame and EOF that
// it has been flushed, so both count as success.
bool writePackets(AVCodecContext* context, AVFormatContext* output, AVStream* stream, AVPacket* packet) {
    for (;;) {
        const int result = avcodec_receive_packet(context, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return false;
        // The muxer may have chosen another time base than the encoder's 1/24. With a stream base
        // of 1/1000, frame 12 moves from timestamp 12 to 500.
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the loop can
        // reuse it without an unref.
        if (av_interleaved_write_frame(output, packet) < 0)
            return false;
    }
}

// Owns the demuxer and closes it on destruction, also after a failed open, so it is passed by
// reference and not copied.
struct Input {
    AVFormatContext* format = nullptr;
    int stream = -1;
    ~Input() { avformat_close_input(&format); }
    // With probe set, FFmpeg also reads packets to complete the stream parameters. The tag readers
    // leave it out, so that the container's fields are not filled in from the coded stream.
    bool open(const QString& path, bool probe) {
        if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
            return false;
        if (probe && avformat_find_stream_info(format, nullptr) < 0)
            return false;
        // Takes the first video stream; the loop ends as soon as one is found.
        for (unsigned int i = 0; i < format->nb_streams && stream < 0; ++i) {
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                stream = static_cast<int>(i);
        }
        return stream >= 0;
    }
    const AVCodecParameters& parameters() const { return *format->streams[stream]->codecpar; }
};

// Calls onFrame for every decoded frame until it returns false.
template <typename OnFrame> void decodeFrames(Input& input, AVCodecContext* context, OnFrame onFrame) {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool going = true;
    // Empties the decoder after each packet, as one packet may yield no frame or several. The
    // frame's data is released after the callback, which must therefore copy what it keeps.
    const auto receive = [&] {
        while (going && avcodec_receive_frame(context, frame) == 0) {
            going = onFrame(*frame);
            av_frame_unref(frame);
        }
    };
    while (going && av_read_frame(input.format, packet) >= 0) {
        // Packets of other streams, and those the decoder refuses, are passed over without ending
        // the loop.
        if (packet->stream_index == input.stream && avcodec_send_packet(context, packet) == 0)
            receive();
        av_packet_unref(packet);
    }
    if (going) {
        // A null packet makes the decoder give out the frames it still holds for reordering. This
        // is skipped once the callback has asked to stop.
        avcodec_send_packet(context, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
}

YuvTestVideo::Tags tagsOf(AVColorPrimaries primaries, AVColorTransferCharacteristic transfer,
                          AVColorSpace matrix, AVColorRange range) {
    return {primaries, transfer, matrix, range};
}

} // namespace

// Each stage runs only while ok holds, and the releases at the end run whichever stage failed,
// since they accept null pointers.
bool YuvTestVideo::write(const QString& path, const QList<QImage>& frames, const Coding& coding) {
    if (frames.isEmpty())
        return false;
    av_log_set_level(AV_LOG_ERROR); // the encoders' statistics
    // The first image sets the size of the video. fillFrame reads that many pixels from each
    // image, so the later ones must be at least as large.
    const int width = frames.first().width();
    const int height = frames.first().height();
    const bool odd = width % 2 != 0 || height % 2 != 0;
    // x264 refuses odd sizes in 4:2:0, so a 5 x 4 image needs full chroma there; the VP8 and VP9
    // encoders accept it subsampled.
    const AVPixelFormat format = coding.codec == Codec::H264 && odd ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName(coding.codec));
    AVFormatContext* output = nullptr;
    const QByteArray fileName = path.toUtf8();
    // With no format named, FFmpeg picks the container from the file name's extension.
    if (!encoder || avformat_alloc_output_context2(&output, nullptr, nullptr, fileName.constData()) < 0)
        return false;
    AVCodecContext* context = avcodec_alloc_context3(encoder);
    AVStream* stream = avformat_new_stream(output, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = context && stream && frame && packet;
    if (ok) {
        context->width = width;
        context->height = height;
        context->pix_fmt = format;
        // One tick is one frame, so the frame's index serves as its timestamp below.
        context->time_base = AVRational{1, 24};
        context->framerate = AVRational{24, 1};
        context->gop_size = 12;
        context->thread_count = 1;
        // The tags must be set before the encoder opens, and are then copied to the container's
        // stream parameters. Untagged video is still converted with the chosen matrix and range;
        // only the labels are missing.
        if (coding.tagged) {
            context->colorspace = tagOf(coding.matrix);
            context->color_range = coding.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
            // Primaries and transfer are labels only: the samples are converted by matrix and
            // range alone, whatever these two say.
            context->color_primaries = coding.matrix == Matrix::Bt2020 ? AVCOL_PRI_BT2020 : AVCOL_PRI_BT709;
            context->color_trc = coding.pqTransfer ? AVCOL_TRC_SMPTE2084 : AVCOL_TRC_BT709;
        }
        // Containers such as MP4 keep the codec's headers in their own header, so the encoder must
        // deliver them as extradata when it opens.
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        setQuality(*context, coding.codec);
        ok = avcodec_open2(context, encoder, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, context) >= 0;
    }
    if (ok) {
        stream->time_base = context->time_base;
        frame->format = format;
        frame->width = width;
        frame->height = height;
        // The buffer's size follows from the format and dimensions set above. The file is created
        // only after the encoder has opened, so a failure there leaves no file behind.
        ok = av_frame_get_buffer(frame, 0) >= 0 &&
             avio_open(&output->pb, fileName.constData(), AVIO_FLAG_WRITE) >= 0 &&
             avformat_write_header(output, nullptr) >= 0;
    }
    const LumaWeights weights = weightsOf(coding.matrix);
    for (qsizetype i = 0; ok && i < frames.size(); ++i) {
        // The encoder may still hold a reference to the last picture; this gives the frame a
        // buffer of its own before it is overwritten.
        ok = av_frame_make_writable(frame) >= 0;
        if (!ok)
            break;
        fillFrame(frames[i], *frame, weights, coding.fullRange);
        frame->pts = i;
        ok = avcodec_send_frame(context, frame) >= 0 && writePackets(context, output, stream, packet);
    }
    // A null frame flushes the encoder. Its last packets must be written before the trailer, in
    // which MP4 by default stores the index that players need.
    ok = ok && avcodec_send_frame(context, nullptr) >= 0 && writePackets(context, output, stream, packet) &&
         av_write_trailer(output) >= 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    // The file handle is a field of the output context, so it is closed before the context is
    // freed.
    avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

QList<QImage> YuvTestVideo::decodeAsTagged(const QString& path) {
    Input input;
    if (!input.open(path, true))
        return {};
    const AVCodec* decoder = avcodec_find_decoder(input.parameters().codec_id);
    AVCodecContext* context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!context)
        return {};
    QList<QImage> images;
    // Set by a failed start or by a frame that cannot be converted; either way the whole result is
    // empty, not the frames up to there.
    bool failed = avcodec_parameters_to_context(context, &input.parameters()) < 0 ||
                  avcodec_open2(context, decoder, nullptr) < 0;
    if (!failed) {
        decodeFrames(input, context, [&](const AVFrame& frame) {
            const auto format = static_cast<AVPixelFormat>(frame.format);
            const bool subsampled = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
            // The YUVJ formats imply full range by their name, even where the range field is
            // unset. Other formats need an explicit range, so an unspecified one fails below.
            const bool full = frame.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                              format == AV_PIX_FMT_YUVJ444P;
            const std::optional<LumaWeights> weights = weightsOfTag(frame.colorspace);
            const bool planar = subsampled || format == AV_PIX_FMT_YUV444P || format == AV_PIX_FMT_YUVJ444P;
            if (!planar || !weights || (!full && frame.color_range != AVCOL_RANGE_MPEG)) {
                failed = true;
                return false;
            }
            QImage image(frame.width, frame.height, QImage::Format_RGB32);
            // Halves the chroma coordinates for 4:2:0, so that a block of four pixels shares one
            // sample: pixels (4, 2) and (5, 3) both read sample (2, 1). No smoothing is done
            // between samples.
            const int shift = subsampled ? 1 : 0;
            for (int y = 0; y < frame.height; ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < frame.width; ++x) {
                    const Yuv yuv{double(frame.data[0][y * frame.linesize[0] + x]),
                                  double(frame.data[1][(y >> shift) * frame.linesize[1] + (x >> shift)]),
                                  double(frame.data[2][(y >> shift) * frame.linesize[2] + (x >> shift)])};
                    row[x] = toRgb(yuv, *weights, full);
                }
            }
            images.append(image.convertToFormat(QImage::Format_RGB888));
            return true;
        });
    }
    avcodec_free_context(&context);
    return failed ? QList<QImage>() : images;
}

YuvTestVideo::Tags YuvTestVideo::containerTags(const QString& path) {
    Input input;
    // A failure gives zeros in all fields, which differs from FFmpeg's unspecified value of 2 for
    // primaries, transfer and matrix.
    if (!input.open(path, false))
        return {};
    const AVCodecParameters& p = input.parameters();
    return tagsOf(p.color_primaries, p.color_trc, p.color_space, p.color_range);
}

YuvTestVideo::Tags YuvTestVideo::bitstreamTags(const QString& path) {
    Input input;
    if (!input.open(path, false))
        return {};
    const AVCodecParameters& p = input.parameters();
    const AVCodec* decoder = avcodec_find_decoder(p.codec_id);
    AVCodecContext* context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!context)
        return {};
    // Only what the decoder needs to start; the container's colour fields stay behind.
    context->width = p.width;
    context->height = p.height;
    // Extradata holds the codec's own headers, which H.264 in MP4 needs before its first frame can
    // be decoded. FFmpeg requires zeroed padding after it, and frees it with the context, so it
    // must come from FFmpeg's allocator.
    if (p.extradata_size > 0) {
        context->extradata = static_cast<std::uint8_t*>(
            av_mallocz(static_cast<std::size_t>(p.extradata_size) + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(context->extradata, p.extradata, static_cast<std::size_t>(p.extradata_size));
        context->extradata_size = p.extradata_size;
    }
    Tags tags;
    if (avcodec_open2(context, decoder, nullptr) >= 0) {
        decodeFrames(input, context, [&](const AVFrame& frame) {
            tags = tagsOf(frame.color_primaries, frame.color_trc, frame.colorspace, frame.color_range);
            // Stops after the first frame. If no frame can be decoded, the tags stay all zero.
            return false;
        });
    }
    avcodec_free_context(&context);
    return tags;
}
