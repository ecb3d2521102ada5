#include "messagecapture.h"
#include "testframes.h"
#include "testmedia.h"

#include "video/videoreader.h"
#include "video/webmvideoencoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QSize FrameSize(64, 48);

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
    const Case cases[] = {
        {0, 0, 0, {16, 128, 128}},  {255, 255, 255, {234, 127, 127}}, // the shifts floor -255 / 32768 to -1
        {255, 0, 0, {81, 90, 239}}, {0, 255, 0, {144, 53, 34}},       {0, 0, 255, {40, 239, 109}},
    };
    for (const Case& c : cases) {
        const WebmVideoEncoder::Yuv yuv = WebmVideoEncoder::toYuv(c.r, c.g, c.b);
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
        std::int64_t last;
        std::int64_t expected;
    };
    const vpx_rational timebase{1, 24};
    const Case cases[] = {
        {0, 0, 1'000'000}, // the first block carries 1 ms, not 0
        {1, 1'000'000, 41'666'666},  {2, 41'666'666, 83'333'333},
        {1, 41'666'666, 42'666'666}, // a time that does not rise goes 1 ms after the last
        {2, 83'333'333, 84'333'333},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebmVideoEncoder::blockTimestampNs(c.pts, timebase, c.last), c.expected)
            << c.pts << " " << c.last;
}

TEST(WebmVideoEncoderTest, BlocksAreWrittenAtMillisecondTimes) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/times.webm";
    encode(file, 5, QString());
    const TestMedia::StreamInfo info = TestMedia::probe(file);
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.codecId, TestMedia::vp8CodecId());
    EXPECT_EQ(info.width, FrameSize.width());
    EXPECT_EQ(info.timeBaseNum, 1);
    EXPECT_EQ(info.timeBaseDen, 1000);
    QList<std::int64_t> times;
    for (const TestMedia::Packet& packet : info.packets)
        times.append(packet.pts);
    EXPECT_EQ(times, QList<std::int64_t>({1, 41, 83, 125, 166}));
    ASSERT_FALSE(info.packets.isEmpty());
    EXPECT_TRUE(info.packets.first().keyFrame);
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
        const qsizetype logged = log.messages().size();
        encoder.end();
        EXPECT_EQ(log.messages().size(), logged) << "end() after a failed begin() logs nothing";
        EXPECT_FALSE(QFile::exists(c.file));
    }
}

} // namespace
