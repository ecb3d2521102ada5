// The colours of videos read back: each stream's matrix and range, and the players'
// rule for streams that name neither.
#include "messagecapture.h"
#include "testframes.h"
#include "yuvtestvideo.h"

#include "video/videoreader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Codec = YuvTestVideo::Codec;
using Matrix = YuvTestVideo::Matrix;

// H.264 goes into MP4, the other codecs into WebM. Cases that share a container share the path, so
// each write replaces the file of the case before.
QString fileFor(const QTemporaryDir& dir, Codec codec) {
    return dir.path() + (codec == Codec::H264 ? "/chart.mp4" : "/chart.webm");
}

// Patches of whole 4:2:0 blocks, so that only the matrix and the range decide the colours.
const QSize ChartSize(320, 192);
// The difference allowed per patch leaves room for rounding and lossy coding. Mistaking the range
// is well beyond it: limited range read as full would put black at 16 instead of 0.
constexpr int FewLevels = 4;

// Holds both frames of a file to the chart. A failed ASSERT in here leaves only this helper, so
// the calling test goes on with its next case.
void expectChartRead(const QString& file, QSize size) {
    const auto read = VideoReader::readVideoFile(file, nullptr);
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    ASSERT_EQ(read->size(), 2u);
    for (const QImage& frame : *read) {
        ASSERT_EQ(frame.size(), size);
        EXPECT_LE(TestFrames::largestPatchDifference(frame), FewLevels);
    }
}

TEST(VideoReaderColourTest, TaggedMatrixAndRangeAreHonoured) {
    struct Case {
        const char* name;
        YuvTestVideo::Coding coding;
    };
    // BT.470 BG and SMPTE 170M are two tags for the same BT.601 coefficients, and the reader has
    // to accept both. The full range cases repeat a matrix already covered, so a failure in them
    // alone points to the range.
    const Case cases[] = {
        {"H.264 BT.709", {.codec = Codec::H264, .matrix = Matrix::Bt709}},
        {"H.264 BT.601 as BT.470 BG", {.codec = Codec::H264, .matrix = Matrix::Bt470bg}},
        {"H.264 BT.601 as SMPTE 170M", {.codec = Codec::H264, .matrix = Matrix::Smpte170m}},
        {"H.264 BT.709 full range", {.codec = Codec::H264, .matrix = Matrix::Bt709, .fullRange = true}},
        {"H.264 BT.601 full range", {.codec = Codec::H264, .matrix = Matrix::Bt470bg, .fullRange = true}},
        {"H.264 BT.2020", {.codec = Codec::H264, .matrix = Matrix::Bt2020}},
        {"H.264 SMPTE 240M", {.codec = Codec::H264, .matrix = Matrix::Smpte240m}},
        {"H.264 FCC", {.codec = Codec::H264, .matrix = Matrix::Fcc}},
        {"VP9 BT.709", {.codec = Codec::Vp9, .matrix = Matrix::Bt709}},
        {"VP9 BT.601", {.codec = Codec::Vp9, .matrix = Matrix::Smpte170m}},
        {"VP9 BT.709 full range", {.codec = Codec::Vp9, .matrix = Matrix::Bt709, .fullRange = true}},
        {"VP9 BT.2020", {.codec = Codec::Vp9, .matrix = Matrix::Bt2020}},
    };
    QTemporaryDir dir;
    const QImage chart = TestFrames::colourChart(ChartSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = fileFor(dir, c.coding.codec);
        ASSERT_TRUE(YuvTestVideo::write(file, {chart, chart}, c.coding));
        expectChartRead(file, ChartSize);
    }
}

// Players read a stream that names no matrix as BT.709 from 720 lines or 1280 columns up.
TEST(VideoReaderColourTest, UntaggedStreamsAreReadByThePlayersRule) {
    struct Case {
        const char* name;
        QSize size;
        Codec codec;
        Matrix coded;
    };
    // The pixels are coded with the matrix in coded, but tagged = false keeps it out of the tags,
    // so the colours match only if the reader settles on the same one. 1280 x 96 qualifies by its
    // columns alone, 720 x 1280 by its lines, and 1278 x 718 misses both bounds by two.
    const Case cases[] = {
        {"HD", QSize(1280, 720), Codec::H264, Matrix::Bt709},
        {"HD upright", QSize(720, 1280), Codec::Vp9, Matrix::Bt709},
        {"1280 columns", QSize(1280, 96), Codec::H264, Matrix::Bt709},
        {"just below HD", QSize(1278, 718), Codec::H264, Matrix::Bt470bg},
        {"SD", QSize(640, 480), Codec::H264, Matrix::Bt470bg},
        {"SD VP9", QSize(640, 480), Codec::Vp9, Matrix::Bt470bg},
        // VP8 knows BT.601 only, and its decoder says so whatever the size.
        {"HD VP8", QSize(1280, 720), Codec::Vp8, Matrix::Bt470bg},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage chart = TestFrames::colourChart(c.size);
        const QString file = fileFor(dir, c.codec);
        ASSERT_TRUE(YuvTestVideo::write(file, {chart, chart},
                                        {.codec = c.codec, .matrix = c.coded, .tagged = false}));
        expectChartRead(file, c.size);
    }
}

TEST(VideoReaderColourTest, HdrIsReadWithItsMatrixWithoutToneMapping) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/hdr.mp4";
    const QImage chart = TestFrames::colourChart(ChartSize);
    ASSERT_TRUE(YuvTestVideo::write(file, {chart, chart}, {.matrix = Matrix::Bt2020, .pqTransfer = true}));
    MessageCapture log;
    // The chart has to come back within the usual tolerance although the stream is tagged PQ, so
    // only the matrix may be undone and no transfer curve applied.
    expectChartRead(file, ChartSize);
    EXPECT_TRUE(log.contains("VideoReader: HDR video of the PQ transfer is read without tone mapping:"));
    // The file holds two frames, yet the notice must appear once for the whole read and not once
    // per frame.
    EXPECT_EQ(std::count_if(log.messages().cbegin(), log.messages().cend(),
                            [](const QString& message) { return message.contains("tone mapping"); }),
              1);
}

} // namespace
