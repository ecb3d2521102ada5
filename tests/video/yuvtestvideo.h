#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Test videos coded through FFmpeg's own encoders from RGB frames that the test
// turns into YUV by its own formulas, and the way back as a file's tags say,
// independent of the program's reader and encoders.
class YuvTestVideo final {
public:
    enum class Codec { H264, Vp8, Vp9 };
    // The YUV matrices by their luma weights; BT.470 BG and SMPTE 170M are both BT.601.
    enum class Matrix { Bt709, Bt470bg, Smpte170m, Bt2020, Smpte240m, Fcc };

    struct Coding {
        Codec codec = Codec::H264;
        Matrix matrix = Matrix::Bt470bg;
        bool fullRange = false;
        // False: the stream says nothing of its matrix and range.
        bool tagged = true;
        // Tagged with the PQ (SMPTE ST 2084) transfer of HDR video.
        bool pqTransfer = false;
    };

    // The colour description of a stream, as FFmpeg numbers it (AVColorPrimaries,
    // AVColorTransferCharacteristic, AVColorSpace, AVColorRange).
    struct Tags {
        int primaries = 0;
        int transfer = 0;
        int matrix = 0;
        int range = 0;
        bool operator==(const Tags&) const = default;
    };

    // Codes the frames losslessly (H.264 and VP9) at 24 fps: H.264 in MP4, VP8 and VP9 in
    // WebM. H.264 of an odd size is coded 4:4:4, everything else 4:2:0.
    static bool write(const QString& path, const QList<QImage>& frames, const Coding& coding);
    // Every frame decoded by FFmpeg and turned into RGB by the matrix and range its tags
    // give; empty when a frame is untagged or not 8-bit planar 4:2:0 or 4:4:4.
    static QList<QImage> decodeAsTagged(const QString& path);
    // What the container says, as the demuxer reads it before any frame is decoded.
    static Tags containerTags(const QString& path);
    // What the first frame's coded stream says, decoded without the container's tags.
    static Tags bitstreamTags(const QString& path);
};
