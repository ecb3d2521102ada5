/*
 * Inspects and builds small video files directly with FFmpeg's libraries, independently of the
 * program's own reader and encoders. One path opens a file and collects the properties and packets
 * of its best video stream; the others write a file by the same sequence of stream setup, header,
 * packets and trailer. The writers carry a single success flag through that sequence, so a failure
 * skips the remaining steps but still reaches the cleanup at the end.
 */
#include "testmedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cstdint>
#include <cstring>

TestMedia::StreamInfo TestMedia::probe(const QString& path) {
    StreamInfo info;
    AVFormatContext* input = nullptr;
    // On failure the caller gets a default StreamInfo whose opened flag is still false, so that
    // flag has to be checked before the other fields mean anything.
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return info;
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return info;
    }
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&input);
        return info;
    }
    const AVStream* stream = input->streams[index];
    info.opened = true;
    info.codecId = stream->codecpar->codec_id;
    info.profile = stream->codecpar->profile;
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;
    info.frameRateNum = stream->avg_frame_rate.num;
    info.frameRateDen = stream->avg_frame_rate.den;
    info.timeBaseNum = stream->time_base.num;
    info.timeBaseDen = stream->time_base.den;
    info.extradataSize = stream->codecpar->extradata_size;
    // FFmpeg gives the container's start and duration in AV_TIME_BASE units; the assertion holds
    // them to the microseconds that StreamInfo promises.
    static_assert(AV_TIME_BASE == 1'000'000);
    info.startTime = input->start_time;
    info.duration = input->duration;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        // The demuxer hands out packets of every stream in the file, so audio, for example, must
        // be filtered out here.
        if (packet->stream_index == index)
            info.packets.append({packet->pts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return info;
}

namespace {
// One PNG packet for the image, from an encoder opened for its size and format.
bool encodePng(const QImage& image, AVPacket* packet) {
    // Grayscale8 images stay gray and other formats become RGB24, so a list that mixes them gives
    // a stream whose pixel format changes between pictures.
    const bool gray = image.format() == QImage::Format_Grayscale8;
    const QImage source = gray ? image : image.convertToFormat(QImage::Format_RGB888);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return false;
    context->width = source.width();
    context->height = source.height();
    context->pix_fmt = gray ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_RGB24;
    context->time_base = AVRational{1, 24};
    AVFrame* frame = av_frame_alloc();
    bool ok = avcodec_open2(context, codec, nullptr) >= 0 && frame;
    if (ok) {
        // av_frame_get_buffer() works out the size of its buffer from these three fields, so they
        // must be set first.
        frame->width = source.width();
        frame->height = source.height();
        frame->format = context->pix_fmt;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    if (ok) {
        const int rowBytes = source.width() * (gray ? 1 : 3);
        // Rows are copied one by one because both sides may pad them differently. An RGB row of 5
        // pixels has 15 bytes of colour, but QImage aligns it to 16.
        for (int y = 0; y < source.height(); ++y)
            std::memcpy(frame->data[0] + y * frame->linesize[0], source.constScanLine(y), rowBytes);
        // PNG codes each picture by itself, so the packet is ready as soon as its one frame has
        // been sent.
        ok = avcodec_send_frame(context, frame) >= 0 && avcodec_receive_packet(context, packet) >= 0;
    }
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return ok;
}
} // namespace

bool TestMedia::writePngVideo(const QString& path, const QList<QImage>& frames) {
    if (frames.isEmpty())
        return false;
    AVFormatContext* output = nullptr;
    const QByteArray fileName = path.toUtf8();
    if (avformat_alloc_output_context2(&output, nullptr, "matroska", fileName.constData()) < 0)
        return false;
    AVStream* stream = avformat_new_stream(output, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_PNG;
    // The stream header can state only one size, that of the first frame; each later PNG picture
    // carries its own size in its data.
    stream->codecpar->width = frames.first().width();
    stream->codecpar->height = frames.first().height();
    stream->time_base = AVRational{1, 24};
    bool ok = avio_open(&output->pb, fileName.constData(), AVIO_FLAG_WRITE) >= 0 &&
              avformat_write_header(output, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    for (qsizetype i = 0; ok && i < frames.size(); ++i) {
        ok = encodePng(frames[i], packet);
        if (!ok)
            break;
        packet->pts = packet->dts = i;
        packet->duration = 1;
        packet->flags |= AV_PKT_FLAG_KEY;
        // The muxer may replace the stream's time base while writing the header, so the times are
        // converted afterwards. With a base of 1/1000, frame 1 at 1/24 s becomes 42.
        av_packet_rescale_ts(packet, AVRational{1, 24}, stream->time_base);
        packet->stream_index = stream->index;
        ok = av_interleaved_write_frame(output, packet) >= 0;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // The trailer may be written only after a successful header, and the flag guarantees that.
    if (ok)
        ok = av_write_trailer(output) >= 0;
    // Freeing the context does not close the file it writes to, so that comes first.
    avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

bool TestMedia::copyWithDisplayMatrix(const QString& input, const QString& output, double angle,
                                      bool mirrored) {
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, input.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    AVFormatContext* out = nullptr;
    const QByteArray outName = output.toUtf8();
    // Only one output stream is created and every packet is sent to it, so an input with more
    // streams is refused.
    bool ok = avformat_find_stream_info(in, nullptr) >= 0 && in->nb_streams == 1 &&
              avformat_alloc_output_context2(&out, nullptr, nullptr, outName.constData()) >= 0;
    AVStream* stream = ok ? avformat_new_stream(out, nullptr) : nullptr;
    ok = stream && avcodec_parameters_copy(stream->codecpar, in->streams[0]->codecpar) >= 0;
    if (ok) {
        // The tag belongs to the input's container format; 0 lets the output's muxer pick its own.
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[0]->time_base;
        AVPacketSideData* side =
            av_packet_side_data_new(&stream->codecpar->coded_side_data, &stream->codecpar->nb_coded_side_data,
                                    AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t), 0);
        ok = side != nullptr;
        if (ok) {
            auto* matrix = reinterpret_cast<std::int32_t*>(side->data);
            // Setting the rotation overwrites the whole matrix, so the flip has to follow it.
            av_display_rotation_set(matrix, angle);
            av_display_matrix_flip(matrix, mirrored ? 1 : 0, 0);
        }
    }
    ok = ok && avio_open(&out->pb, outName.constData(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(out, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    while (ok && av_read_frame(in, packet) >= 0) {
        av_packet_rescale_ts(packet, in->streams[0]->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The byte position from the input file means nothing in the output, and -1 marks it as
        // unknown.
        packet->pos = -1;
        ok = av_interleaved_write_frame(out, packet) >= 0;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    ok = ok && av_write_trailer(out) >= 0;
    // The context is still null when the input was refused or the output could not be allocated.
    if (out) {
        avio_closep(&out->pb);
        avformat_free_context(out);
    }
    avformat_close_input(&in);
    return ok;
}

// These return plain ints, like the fields of StreamInfo, so that tests can compare them without
// including FFmpeg's headers.
int TestMedia::h264CodecId() { return AV_CODEC_ID_H264; }
int TestMedia::vp8CodecId() { return AV_CODEC_ID_VP8; }
int TestMedia::constrainedBaselineProfile() { return AV_PROFILE_H264_CONSTRAINED_BASELINE; }
