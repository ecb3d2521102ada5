#include "messagecapture.h"
#include "testframes.h"
#include "testmedia.h"

#include "video/mp4videoencoder.h"
#include "video/videoreader.h"
#include "video/webmvideoencoder.h"

#include "common/statuscontroller.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QList<int> progressValues(const QSignalSpy& spy) {
    QList<int> values;
    for (const QList<QVariant>& arguments : spy) {
        const Status status = arguments.at(0).value<Status>();
        EXPECT_EQ(status.getMessage(), "%p%");
        EXPECT_FALSE(status.isIndeterminate());
        EXPECT_FALSE(status.isInterruptible());
        EXPECT_EQ(status.getState(), Status::Initial);
        values.append(status.getValue());
    }
    return values;
}

QList<QString> writeImages(const QTemporaryDir& dir, int count) {
    QList<QString> paths;
    for (int i = 0; i < count; ++i) {
        paths.append(QString("%1/f%2.png").arg(dir.path()).arg(i));
        EXPECT_TRUE(TestFrames::colourBars(QSize(16, 8), i).save(paths.last()));
    }
    return paths;
}

QString writeWebm(const QTemporaryDir& dir, int frames) {
    const QString file = dir.path() + "/clip.webm";
    WebmVideoEncoder encoder(file, 64, 48, 24, false, QString());
    encoder.begin();
    for (const QImage& frame : TestFrames::sequence(QSize(64, 48), frames))
        encoder.addFrame(frame);
    encoder.end();
    return file;
}

TEST(VideoReaderTest, ImageSequenceReportsProgressPerImage) {
    struct Case {
        int count;
        int missing; // index of a file that is not there, or -1
        QList<int> progress;
    };
    const Case cases[] = {
        {4, -1, {25, 50, 75, 100}},
        {3, -1, {33, 66, 100}},
        {0, -1, {}},
        {3, 1, {33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " images, missing " << c.missing);
        QTemporaryDir dir;
        QList<QString> paths = writeImages(dir, c.count);
        if (c.missing >= 0)
            QFile::remove(paths[c.missing]);
        for (const bool withController : {true, false}) {
            auto controller = withController ? std::make_shared<StatusController>() : nullptr;
            std::unique_ptr<QSignalSpy> spy;
            if (controller)
                spy = std::make_unique<QSignalSpy>(controller.get(), &StatusController::status);
            MessageCapture log;
            const auto read = VideoReader::readImageSequence(paths, controller);
            if (c.missing >= 0) {
                ASSERT_FALSE(read.has_value());
                EXPECT_EQ(read.error(), "Failed to load image: " + paths[c.missing]);
            } else {
                ASSERT_TRUE(read.has_value()) << read.error().toStdString();
                ASSERT_EQ(read->size(), static_cast<std::size_t>(c.count));
                for (std::size_t i = 0; i < read->size(); ++i)
                    EXPECT_EQ((*read)[i], TestFrames::colourBars(QSize(16, 8), static_cast<int>(i))
                                              .convertToFormat((*read)[i].format()));
                EXPECT_TRUE(
                    log.contains(QString("VideoReader: Loaded %1 images from sequence").arg(c.count)));
            }
            if (spy) {
                EXPECT_EQ(progressValues(*spy), c.progress);
            }
        }
    }
}

TEST(VideoReaderTest, VideoProgressRisesAndEndsAtOneHundredOnce) {
    QTemporaryDir dir;
    const QString mp4 = dir.path() + "/clip.mp4";
    {
        Mp4VideoEncoder encoder(mp4, 64, 48, 24, false, QString());
        encoder.begin();
        for (const QImage& frame : TestFrames::sequence(QSize(64, 48), 6))
            encoder.addFrame(frame);
        encoder.end();
    }
    struct Case {
        QString file;
        QList<int> progress;
    };
    const Case cases[] = {
        {writeWebm(dir, 6), {100}},          // WebM streams carry no duration of their own
        {mp4, {0, 16, 33, 49, 66, 82, 100}}, // pts x 99 / duration, truncated
    };
    for (const auto& [file, progress] : cases) {
        SCOPED_TRACE(file.toStdString());
        auto controller = std::make_shared<StatusController>();
        QSignalSpy spy(controller.get(), &StatusController::status);
        MessageCapture log;
        const auto read = VideoReader::readVideoFile(file, controller);
        ASSERT_TRUE(read.has_value()) << read.error().toStdString();
        EXPECT_EQ(read->size(), 6u);
        EXPECT_EQ(progressValues(spy), progress);
        EXPECT_TRUE(log.contains(QString("VideoReader: Decoded 6 frames from \"%1\"").arg(file)));
    }
}

TEST(VideoReaderTest, InterruptedReadsAreCancelled) {
    QTemporaryDir dir;
    const QString file = writeWebm(dir, 3);
    const QList<QString> paths = writeImages(dir, 3);
    auto controller = std::make_shared<StatusController>();
    controller->interrupt();
    const auto video = VideoReader::readVideoFile(file, controller);
    ASSERT_FALSE(video.has_value());
    EXPECT_EQ(video.error(), "Cancelled");
    const auto sequence = VideoReader::readImageSequence(paths, controller);
    ASSERT_FALSE(sequence.has_value());
    EXPECT_EQ(sequence.error(), "Cancelled");
}

TEST(VideoReaderTest, FilesThatAreNoVideoFail) {
    QTemporaryDir dir;
    const QString text = dir.path() + "/notes.mp4";
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a video, only some text\n");
    }
    const QString missing = dir.path() + "/missing.webm";
    const QString image = dir.path() + "/still.png";
    ASSERT_TRUE(TestFrames::colourBars(QSize(8, 8), 0).save(image));
    struct Case {
        QString path;
        QStringList acceptable;
    };
    const Case cases[] = {
        {text, {"Failed to open input file: " + text, "Failed to find stream info in: " + text}},
        {missing, {"Failed to open input file: " + missing}},
    };
    for (const Case& c : cases) {
        const auto read = VideoReader::readVideoFile(c.path, nullptr);
        ASSERT_FALSE(read.has_value());
        EXPECT_TRUE(c.acceptable.contains(read.error())) << read.error().toStdString();
    }
}

TEST(VideoReaderTest, FollowsFramesThatChangeSizeAndPixelFormat) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/changing.mkv";
    const QList<QImage> frames = {
        TestFrames::filled(QSize(64, 48), QColor(200, 20, 20)),
        TestFrames::filled(QSize(64, 48), QColor(20, 20, 200)),
        TestFrames::filled(QSize(32, 24), QColor(128, 128, 128), QImage::Format_Grayscale8),
        TestFrames::filled(QSize(96, 20), QColor(20, 200, 20)),
    };
    ASSERT_TRUE(TestMedia::writePngVideo(file, frames));
    const auto read = VideoReader::readVideoFile(file, nullptr);
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    ASSERT_EQ(read->size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const QImage& frame = (*read)[i];
        const QImage& original = frames[static_cast<qsizetype>(i)];
        EXPECT_EQ(frame.size(), original.size()) << "frame " << i;
        EXPECT_EQ(frame.format(), QImage::Format_RGB888);
        EXPECT_GT(TestFrames::psnr(frame, original), 40.0) << "frame " << i;
    }
}

TEST(VideoReaderTest, MemoryOfHeldFramesIsCapped) {
    QTemporaryDir dir;
    const QString video = writeWebm(dir, 4);
    const QList<QString> paths = writeImages(dir, 4);
    // Room for two frames of either kind, not for four.
    const std::size_t videoLimit = 2 * 64 * 48 * 3 + 10;
    const std::size_t sequenceLimit = 2 * static_cast<std::size_t>(QImage(paths[0]).sizeInBytes()) + 10;

    const auto read = VideoReader::readVideoFile(video, nullptr, videoLimit);
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().startsWith("Frames exceed the memory limit of")) << read.error().toStdString();
    EXPECT_TRUE(read.error().endsWith(video));

    const auto sequence = VideoReader::readImageSequence(paths, nullptr, sequenceLimit);
    ASSERT_FALSE(sequence.has_value());
    EXPECT_EQ(sequence.error().section(": ", -1), paths[2]);

    EXPECT_TRUE(VideoReader::readVideoFile(video, nullptr, 4 * 64 * 48 * 3).has_value());
}

} // namespace
