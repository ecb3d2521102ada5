/*
 * Checks the MP4 encoder from the outside, by the files and log messages it leaves. Each test runs
 * begin(), addFrame() and end() inside an inner block, so that the encoder is destroyed before its
 * file is examined. The finished file is then read back at three levels: stream properties and
 * packets through TestMedia, colour tags through YuvTestVideo, and pixels through
 * expectChartReadBothWays(). Encoders that could not start are judged by their messages and by the
 * absence of a file.
 */
#include "chartreadback.h"
#include "messagecapture.h"
#include "testframes.h"
#include "testmedia.h"
#include "yuvtestvideo.h"

#include "video/mp4videoencoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

const QSize FrameSize(64, 48);

TEST(Mp4VideoEncoderTest, StreamIsConstrainedBaselineH264At24FpsWithAKeyFrameEvery12) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/gop.mp4";
    {
        Mp4VideoEncoder encoder(file, FrameSize.width(), FrameSize.height(), 24, true,
                                dir.path() + "/encoder");
        encoder.begin();
        for (const QImage& frame : TestFrames::sequence(FrameSize, 13))
            encoder.addFrame(frame);
        encoder.end();
    }
    const TestMedia::StreamInfo info = TestMedia::probe(file);
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.codecId, TestMedia::h264CodecId());
    EXPECT_EQ(info.profile, TestMedia::constrainedBaselineProfile());
    EXPECT_EQ(info.width, FrameSize.width());
    EXPECT_EQ(info.height, FrameSize.height());
    EXPECT_EQ(info.frameRateNum, 24);
    EXPECT_EQ(info.frameRateDen, 1);
    EXPECT_GT(info.extradataSize, 0) << "parameter sets belong in the global header";

    // The 13 frames are played forward and then backward, which makes 26 packets. With a key frame
    // every 12 packets, that puts key frames at 0, 12 and 24, so the run is long enough to show
    // the interval twice.
    ASSERT_EQ(info.packets.size(), 26);
    QList<int> keyFrames;
    for (qsizetype i = 0; i < info.packets.size(); ++i) {
        if (info.packets[i].keyFrame)
            keyFrames.append(static_cast<int>(i));
        if (i > 0) {
            EXPECT_GT(info.packets[i].pts, info.packets[i - 1].pts) << "no B-frames: times only rise";
        }
    }
    EXPECT_EQ(keyFrames, QList<int>({0, 12, 24}));
    // One frame lasts 1/24 s in whatever time base the muxer chose.
    EXPECT_EQ((info.packets[1].pts - info.packets[0].pts) * 24 * info.timeBaseNum, info.timeBaseDen);
}

// The frames are coded in the matrix players assume for the size and the stream says
// so twice: in the H.264 VUI and in the container's colr box.
TEST(Mp4VideoEncoderTest, SaysHowItsColoursAreCoded) {
    struct Case {
        const char* name;
        QSize size;
        int matrix;
    };
    // One size on each side of the HD and SD divide; only the matrix differs between them, while
    // primaries, transfer curve and range stay the same.
    const Case cases[] = {
        {"HD", QSize(1280, 720), AVCOL_SPC_BT709},
        {"SD", QSize(640, 360), AVCOL_SPC_SMPTE170M},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.path() + "/chart.mp4";
        // Even at 640x360 a patch is 160x120 pixels, so its centre lies far from the edges, where
        // subsampled chroma mixes neighbouring colours.
        const QImage chart = TestFrames::colourChart(c.size);
        {
            Mp4VideoEncoder encoder(file, c.size.width(), c.size.height(), 24, false, QString());
            encoder.begin();
            // The chart goes in twice because expectChartReadBothWays() insists on exactly two
            // frames.
            encoder.addFrame(chart);
            encoder.addFrame(chart);
            encoder.end();
        }
        const YuvTestVideo::Tags expected{AVCOL_PRI_BT709, AVCOL_TRC_IEC61966_2_1, c.matrix,
                                          AVCOL_RANGE_MPEG};
        EXPECT_EQ(YuvTestVideo::containerTags(file), expected);
        EXPECT_EQ(YuvTestVideo::bitstreamTags(file), expected);

        expectChartReadBothWays(file);
    }
}

TEST(Mp4VideoEncoderTest, UninitialisedEncoderOnlyLogs) {
    struct Case {
        const char* name;
        QSize size;
        std::uint16_t fps;
        bool begin;
        // Null when begin() is not called, and then no begin message is looked for.
        const char* beginMessage;
    };
    const Case cases[] = {
        {"never begun", FrameSize, 24, false, nullptr},
        {"odd size", QSize(63, 48), 24, true, "Frame size must be even and not empty"},
        {"empty size", QSize(0, 48), 24, true, "Frame size must be even and not empty"},
        {"no frame rate", FrameSize, 0, true, "Frame rate must not be 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.path() + "/none.mp4";
        MessageCapture log;
        {
            Mp4VideoEncoder encoder(file, c.size.width(), c.size.height(), c.fps, false,
                                    dir.path() + "/encoder");
            if (c.begin)
                encoder.begin();
            // The empty-size case still needs a real picture to offer, so it borrows FrameSize;
            // the other cases send a frame of the size the encoder was given.
            encoder.addFrame(TestFrames::colourBars(c.size.isEmpty() ? FrameSize : c.size, 0));
            encoder.end();
        }
        if (c.beginMessage) {
            EXPECT_TRUE(log.contains(c.beginMessage));
        }
        // addFrame() and end() each report the missing initialisation in their own words, whether
        // begin() failed or was never called.
        EXPECT_TRUE(log.contains("MP4 Encoder: Skipping addFrame - encoder not initialized"));
        EXPECT_TRUE(log.contains("MP4 Encoder Error: Cannot encode - encoder not properly initialized"));
        EXPECT_FALSE(QFile::exists(file));
    }
}

// Here begin() succeeds, so unlike an uninitialised encoder this one does leave a file. The test
// asks only that the file has some bytes, not that a reader finds a video in it.
TEST(Mp4VideoEncoderTest, EndWithoutFramesLeavesAnEmptyContainer) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/empty.mp4";
    {
        Mp4VideoEncoder encoder(file, FrameSize.width(), FrameSize.height(), 24, false, QString());
        encoder.begin();
        encoder.end();
    }
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_GT(QFile(file).size(), 0);
}

} // namespace
