/*
 * Tests WebmVideoEncoder at two levels: its static helpers for colour conversion and block times
 * are called directly with known values, and whole files are encoded and then examined. Finished
 * files are read back through TestMedia, YuvTestVideo or VideoReader, so the tests cover what
 * other programs would see as well as the encoder's own arithmetic. A run is begin(), addFrame()
 * per frame, then end(), and the file is looked at only after that. The last test covers a begin()
 * that fails, after which the later calls must do no harm.
 */
#include "chartreadback.h"
#include "messagecapture.h"
#include "testframes.h"
#include "testmedia.h"
#include "yuvtestvideo.h"

#include "video/videoreader.h"
#include "video/webmvideoencoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cmath>

namespace {

const QSize FrameSize(64, 48);

// Runs the encoder from begin() to end() at FrameSize and 24 frames per second, playing forwards
// only.
void encode(const QString& file, int frameCount, const QString& tmpDir) {
    WebmVideoEncoder encoder(file, FrameSize.width(), FrameSize.height(), 24, false, tmpDir);
    encoder.begin();
    for (const QImage& frame : TestFrames::sequence(FrameSize, frameCount))
        encoder.addFrame(frame);
    encoder.end();
}

TEST(WebmVideoEncoderTest, ColourConversionValues) {
    struct Case {
        std::uint8_t r, g, b;
        WebmVideoEncoder::Yuv yuv;
    };
    // The values pin the integer arithmetic exactly. White comes out as 234, 127, 127, one below
    // the nominal 235, 128, 128 of limited range, so a change in rounding shows up here.
    const Case cases[] = {
        {0, 0, 0, {16, 128, 128}},  {255, 255, 255, {234, 127, 127}}, // the shifts floor -255 / 32768 to -1
        {255, 0, 0, {81, 90, 239}}, {0, 255, 0, {144, 53, 34}},       {0, 0, 255, {40, 239, 109}},
    };
    for (const Case& c : cases) {
        const WebmVideoEncoder::Yuv yuv = WebmVideoEncoder::toYuv(c.r, c.g, c.b);
        // The components are bytes, which a stream would print as characters, hence the casts to
        // int.
        EXPECT_EQ(yuv, c.yuv) << int(c.r) << "," << int(c.g) << "," << int(c.b) << " gave " << int(yuv.y)
                              << "," << int(yuv.u) << "," << int(yuv.v);
    }
}

TEST(WebmVideoEncoderTest, ConversionFollowsStridesAndOddSizes) {
    // 5 x 3 in RGB888 has 16-byte rows for 15 bytes of pixels; the last chroma
    // column and row cover a single pixel column and row.
    QImage image(5, 3, QImage::Format_RGB888);
    ASSERT_GT(image.bytesPerLine(), 15);
    image.fill(Qt::black);
    for (int y = 0; y < 3; ++y) {
        image.setPixelColor(0, y, QColor(255, 0, 0));
        image.setPixelColor(4, y, QColor(0, 0, 255));
    }
    vpx_image_t picture;
    // Chroma is halved and rounded up, so 5 x 3 pixels get 3 x 2 chroma samples. The planes have
    // strides of their own, and the checks below step by those and not by the width.
    ASSERT_TRUE(vpx_img_alloc(&picture, VPX_IMG_FMT_I420, 5, 3, 1));
    WebmVideoEncoder::convertToI420(image, picture);

    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const QColor c = image.pixelColor(x, y);
            const auto expected = WebmVideoEncoder::toYuv(c.red(), c.green(), c.blue()).y;
            EXPECT_EQ(picture.planes[VPX_PLANE_Y][y * picture.stride[VPX_PLANE_Y] + x], expected)
                << x << "," << y;
        }
    }
    const auto red = WebmVideoEncoder::toYuv(255, 0, 0);
    const auto black = WebmVideoEncoder::toYuv(0, 0, 0);
    const auto blue = WebmVideoEncoder::toYuv(0, 0, 255);
    for (int row = 0; row < 2; ++row) {
        const std::uint8_t* u = picture.planes[VPX_PLANE_U] + row * picture.stride[VPX_PLANE_U];
        const std::uint8_t* v = picture.planes[VPX_PLANE_V] + row * picture.stride[VPX_PLANE_V];
        // The first sample covers a red and a black column, so U is (2 x 90 + 2 x 128) >> 2 = 109.
        // In the second chroma row only image row 2 is left and counts twice, which gives the same
        // sum. Columns 2 and 3 are black; column 4 stands alone and stays pure blue.
        EXPECT_EQ(u[0], (2 * red.u + 2 * black.u) >> 2);
        EXPECT_EQ(v[0], (2 * red.v + 2 * black.v) >> 2);
        EXPECT_EQ(u[1], black.u);
        EXPECT_EQ(u[2], blue.u);
        EXPECT_EQ(v[2], blue.v);
    }
    vpx_img_free(&picture);
}

TEST(WebmVideoEncoderTest, BlockTimestamps) {
    struct Case {
        vpx_codec_pts_t pts;
        // Time of the block before, in nanoseconds. It is -1 when there is none, so that a first
        // block at 0 still counts as later.
        std::int64_t last;
        std::int64_t expected;
    };
    const vpx_rational timebase{1, 24};
    // Frame k lasts from k / 24 s: 41.67 ms goes to the nearest tick, 42 ms.
    const Case cases[] = {
        {0, -1, 0}, // the first block starts at 0
        {1, 0, 42'000'000},
        {2, 42'000'000, 83'000'000},
        {1, 42'000'000, 43'000'000}, // a time that does not rise goes 1 ms after the last
        {2, 83'000'000, 84'000'000},
    };
    // Times are whole milliseconds given in nanoseconds: frame 2 starts at 83.33 ms and goes to
    // 83,000,000. If the last block is already there, the result moves on to 84,000,000, which
    // keeps the times strictly rising.
    for (const Case& c : cases)
        EXPECT_EQ(WebmVideoEncoder::blockTimestampNs(c.pts, timebase, c.last), c.expected)
            << c.pts << " " << c.last;
}

// libavformat reads the video back as it was meant: frame k at k / fps to the
// millisecond, the first at 0, the whole lasting frames / fps.
TEST(WebmVideoEncoderTest, FramesKeepTheirTimesAndTheVideoItsLength) {
    struct Case {
        int frames;
        bool backAndForth;
    };
    const Case cases[] = {{5, false}, {24, false}, {7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frames << " frames" << (c.backAndForth ? " back and forth" : ""));
        QTemporaryDir dir;
        const QString file = dir.path() + "/times.webm";
        {
            WebmVideoEncoder encoder(file, FrameSize.width(), FrameSize.height(), 24, c.backAndForth,
                                     QString());
            encoder.begin();
            for (const QImage& frame : TestFrames::sequence(FrameSize, c.frames))
                encoder.addFrame(frame);
            encoder.end();
        }
        // Back and forth writes every frame twice, so 7 frames become 14 and the video lasts twice
        // as long.
        const int encoded = c.backAndForth ? 2 * c.frames : c.frames;
        const TestMedia::StreamInfo info = TestMedia::probe(file);
        ASSERT_TRUE(info.opened);
        EXPECT_EQ(info.codecId, TestMedia::vp8CodecId());
        EXPECT_EQ(info.width, FrameSize.width());
        EXPECT_EQ(info.timeBaseNum, 1);
        EXPECT_EQ(info.timeBaseDen, 1000);
        EXPECT_EQ(info.startTime, 0);
        // The duration is in microseconds, and 1000 of them allow for the rounding to
        // milliseconds. Five frames at 24 per second last 208,333.
        EXPECT_NEAR(static_cast<double>(info.duration), encoded * 1e6 / 24, 1000.0);
        ASSERT_EQ(info.packets.size(), encoded);
        // The packets' times are in ticks of 1 ms: frame 1 at 41.67 becomes 42, frame 4 at 166.67
        // becomes 167. The size was asserted above, so the index stays in bounds.
        for (int k = 0; k < encoded; ++k)
            EXPECT_EQ(info.packets[k].pts, std::lround(k * 1000.0 / 24)) << "frame " << k;
        EXPECT_TRUE(info.packets.first().keyFrame);
    }
}

// What convertToI420 codes, the Colour element says; the reader and FFmpeg decode it alike.
TEST(WebmVideoEncoderTest, SaysItIsBt601) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/chart.webm";
    const QSize size(1280, 720); // untagged, players would take this size for BT.709
    const QImage chart = TestFrames::colourChart(size);
    {
        WebmVideoEncoder encoder(file, size.width(), size.height(), 24, false, QString());
        encoder.begin();
        encoder.addFrame(chart);
        encoder.addFrame(chart);
        encoder.end();
    }
    // In order: primaries, transfer, matrix and range. Only the matrix is BT.601; the primaries
    // are those of BT.709, the transfer is sRGB and the range is limited.
    const YuvTestVideo::Tags bt601{AVCOL_PRI_BT709, AVCOL_TRC_IEC61966_2_1, AVCOL_SPC_SMPTE170M,
                                   AVCOL_RANGE_MPEG};
    EXPECT_EQ(YuvTestVideo::containerTags(file), bt601);
    expectChartReadBothWays(file);
}

TEST(WebmVideoEncoderTest, TruncatesAnOlderLongerFile) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/again.webm";
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(512 * 1024, 'x'));
    }
    encode(file, 3, QString());
    // Three small frames need far less than the 512 KiB written before. Had the encoder only
    // written over the start of the old file, its size would not have shrunk.
    EXPECT_LT(QFile(file).size(), 100 * 1024);
    const auto decoded = VideoReader::readVideoFile(file, nullptr);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().toStdString();
    EXPECT_EQ(decoded->size(), 3u);
}

TEST(WebmVideoEncoderTest, FailedBeginLeavesNoFileAndEndDoesNothing) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString file;
        QSize size;
        std::uint16_t fps;
        QStringList messages;
    };
    const QString unopenable = dir.path() + "/missing/out.webm";
    const Case cases[] = {
        {"unopenable output",
         unopenable,
         FrameSize,
         24,
         {"WebM Encoder: Could not open output file:", unopenable}},
        {"no frame rate", dir.path() + "/fps.webm", FrameSize, 0, {"WebM Encoder: Frame rate must not be 0"}},
        {"empty size", dir.path() + "/empty.webm", QSize(0, 0), 24, {"Failed to initialize encoder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCapture log;
        WebmVideoEncoder encoder(c.file, c.size.width(), c.size.height(), c.fps, false, QString());
        encoder.begin();
        for (const QString& message : c.messages)
            EXPECT_TRUE(log.contains(message)) << message.toStdString();
        encoder.addFrame(TestFrames::colourBars(FrameSize, 0));
        // Counted after addFrame(), so that anything logged there is not held against end().
        const qsizetype logged = log.messages().size();
        encoder.end();
        EXPECT_EQ(log.messages().size(), logged) << "end() after a failed begin() logs nothing";
        // Holds whether the output could not be opened at all or the settings were refused: no
        // empty or partial file may stay behind.
        EXPECT_FALSE(QFile::exists(c.file));
    }
}

} // namespace
