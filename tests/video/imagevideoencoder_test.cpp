/*
 * Drives an encoder that saves each added frame at once as its own image file, numbered from 1.
 * The tests send synthetic frames from TestFrames through addFrame() into a temporary folder, then
 * judge the result by the file names on disk, the pixels read back through VideoReader, or the
 * messages caught by MessageCapture. framePath() ties these together: it gives the path for a
 * frame number, so a test can ask where a frame went or would have gone.
 */
#include "messagecapture.h"
#include "testframes.h"

#include "video/imagevideoencoder.h"
#include "video/videoreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QSize FrameSize(64, 48);

TEST(ImageVideoEncoderTest, FramesAreNumberedAfterTheOutputName) {
    struct Case {
        const char* output;
        QStringList files;
        double minimumPsnr;
    };
    // The two 99 dB limits ask for identical pixels: one channel value off by one in a 64x48 frame
    // already brings the ratio down to about 88 dB, while equal frames give infinity.
    const Case cases[] = {
        {"v.png", {"v_001.png", "v_002.png", "v_003.png"}, 99.0},
        {"a.b.jpg", {"a.b_001.jpg", "a.b_002.jpg", "a.b_003.jpg"}, 25.0}, // JPEG at its default quality
        {"sweep.tif", {"sweep_001.tif", "sweep_002.tif", "sweep_003.tif"}, 99.0},
    };
    const QList<QImage> frames = TestFrames::sequence(FrameSize, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        QTemporaryDir dir;
        ImageVideoEncoder encoder(dir.path() + "/" + c.output);
        // begin() and end() have nothing to do, however often they are called.
        encoder.begin();
        encoder.begin();
        for (const QImage& frame : frames)
            encoder.addFrame(frame);
        encoder.end();
        encoder.end();

        // The listing covers the whole folder, hidden files included, so a leftover or extra file
        // fails the comparison as surely as a missing one.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.files)
            << "the bare name is never written";
        QList<QString> paths;
        for (const QString& name : c.files)
            paths.append(dir.path() + "/" + name);
        const auto read = VideoReader::readImageSequence(paths, nullptr);
        ASSERT_TRUE(read.has_value()) << read.error().toStdString();
        ASSERT_EQ(read->size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_GT(TestFrames::psnr((*read)[i], frames[static_cast<qsizetype>(i)]), c.minimumPsnr);
    }
}

TEST(ImageVideoEncoderTest, RelativeNameUsesTheAbsoluteFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("frames"));
    // The current folder belongs to the whole process, so it is put back before the last check;
    // otherwise later tests would resolve relative paths inside a folder that is deleted with this
    // test.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ImageVideoEncoder encoder("frames/v.tif");
    EXPECT_EQ(encoder.framePath(1), QDir(dir.path()).absoluteFilePath("frames/v_001.tif"));
    encoder.addFrame(TestFrames::colourBars(FrameSize, 0));
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFile::exists(dir.path() + "/frames/v_001.tif"));
}

TEST(ImageVideoEncoderTest, NumbersWidenPastThreeDigits) {
    QTemporaryDir dir;
    ImageVideoEncoder encoder(dir.path() + "/v.png");
    // One pixel is enough here, since only the names matter and a thousand files are written.
    const QImage tiny = TestFrames::filled(QSize(1, 1), Qt::red);
    for (int i = 0; i < 1000; ++i)
        encoder.addFrame(tiny);
    EXPECT_TRUE(QFile::exists(dir.path() + "/v_999.png"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/v_1000.png"));
    // 65536 is the first number that does not fit in 16 bits; kept in such a type it would become
    // 0. Only the path is computed, no file is written.
    EXPECT_EQ(encoder.framePath(65536), dir.path() + "/v_65536.png")
        << "numbers never wrap onto earlier files";
}

TEST(ImageVideoEncoderTest, FrameThatCannotBeSavedIsLoggedWithItsPath) {
    struct Case {
        const char* name;
        QString output;
        QImage frame;
    };
    QTemporaryDir dir;
    const Case cases[] = {
        {"no suffix", dir.path() + "/v", TestFrames::colourBars(FrameSize, 0)},
        {"missing folder", dir.path() + "/missing/v.png", TestFrames::colourBars(FrameSize, 0)},
        {"null frame", dir.path() + "/n.png", QImage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case starts with an empty log, so a message from an earlier case
        // cannot satisfy the checks below.
        MessageCapture log;
        ImageVideoEncoder encoder(c.output);
        encoder.addFrame(c.frame);
        encoder.addFrame(c.frame);
        EXPECT_TRUE(log.contains(encoder.framePath(1)));
        // The counter advanced anyway: the second frame has the next number.
        EXPECT_TRUE(log.contains(encoder.framePath(2)));
        EXPECT_FALSE(QFile::exists(encoder.framePath(1)));
    }
}

} // namespace
