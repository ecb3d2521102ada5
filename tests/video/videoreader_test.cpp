/*
 * Exercises VideoReader's two ways in: readVideoFile for containers and readImageSequence for
 * lists of still images. Helpers build the input in a temporary directory, and a test then reads
 * it back and compares sizes, formats, pixels, errors, log lines or progress. Both functions
 * return either the frames or an error text, so a test checks which one it got before using it.
 * The directory has to outlive the reads, because it removes its files when destroyed. Encoders
 * are driven through begin(), addFrame() and end() before their file is opened for reading.
 */
#include "messagecapture.h"
#include "testframes.h"
#include "testmedia.h"
#include "yuvtestvideo.h"

#include "video/mp4videoencoder.h"
#include "video/videoencoder.h"
#include "video/videoreader.h"
#include "video/webmvideoencoder.h"

#include "common/statuscontroller.h"

#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// Turns the status signals a spy recorded into their plain values, in order of emission, and holds
// each signal to one shape on the way. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value.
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

// The index goes into both the file name and colourBars, so a test can rebuild the image expected
// at each position. A count of 0 writes nothing and returns an empty list.
QList<QString> writeImages(const QTemporaryDir& dir, int count) {
    QList<QString> paths;
    for (int i = 0; i < count; ++i) {
        paths.append(QString("%1/f%2.png").arg(dir.path()).arg(i));
        EXPECT_TRUE(TestFrames::colourBars(QSize(16, 8), i).save(paths.last()));
    }
    return paths;
}

// The path is fixed within the directory, so a second call for the same directory replaces the
// first clip. It is returned only after end(), when the clip can be read.
QString writeWebm(const QTemporaryDir& dir, int frames) {
    const QString file = dir.path() + "/clip.webm";
    WebmVideoEncoder encoder(file, 64, 48, 24, false, QString());
    encoder.begin();
    for (const QImage& frame : TestFrames::sequence(QSize(64, 48), frames))
        encoder.addFrame(frame);
    encoder.end();
    return file;
}

// Corner colours clockwise from the top left.
using Corners = std::array<QColor, 4>;
const QColor Red(220, 30, 30);
const QColor Green(30, 200, 40);
const QColor Blue(30, 40, 220);
const QColor White(240, 240, 240);
const Corners UprightCorners = {Red, Green, Blue, White};
const QSize UprightSize(48, 64);

// Four quadrants, each of its corner's colour.
QImage quadrants(QSize size, const Corners& corners) {
    QImage image(size, QImage::Format_RGB888);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool right = x >= halfWidth;
            const bool bottom = y >= halfHeight;
            // Corners run clockwise, so the bottom half counts from right to left: 2 is bottom
            // right, 3 is bottom left.
            image.setPixelColor(x, y, corners[bottom ? (right ? 2 : 3) : (right ? 1 : 0)]);
        }
    }
    return image;
}

void expectCorners(const QImage& image, const Corners& corners) {
    const int w = image.width();
    const int h = image.height();
    // The centres of the quadrants, in the order of Corners. For 48 x 64 they are (12, 16), (36,
    // 16), (36, 48) and (12, 48), well away from the edges where lossy coding mixes neighbouring
    // colours.
    const QPoint points[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4, 3 * h / 4}};
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(TestFrames::distance(image.pixelColor(points[i]), corners[i]), 40)
            << "corner " << i << " is " << image.pixelColor(points[i]).name().toStdString() << ", not "
            << corners[i].name().toStdString();
}

// The frames written by the project's encoder for the container, then copied
// into a file whose stream carries the display matrix.
QString writeWithDisplayMatrix(const QTemporaryDir& dir, const QString& suffix, const QList<QImage>& frames,
                               double angle, bool mirrored) {
    const QString plain = dir.path() + "/plain." + suffix;
    const QString output = dir.path() + "/turned." + suffix;
    // The encoder gets its size from the first frame, so the list must not be empty and its frames
    // must share one size.
    const QSize size = frames.first().size();
    std::unique_ptr<VideoEncoder> encoder;
    if (suffix == "mp4")
        encoder = std::make_unique<Mp4VideoEncoder>(plain, size.width(), size.height(), 24, false, QString());
    else
        encoder =
            std::make_unique<WebmVideoEncoder>(plain, size.width(), size.height(), 24, false, QString());
    encoder->begin();
    for (const QImage& frame : frames)
        encoder->addFrame(frame);
    encoder->end();
    EXPECT_TRUE(TestMedia::copyWithDisplayMatrix(plain, output, angle, mirrored));
    return output;
}

TEST(VideoReaderTest, VideoFramesComeOutUprightByTheDisplayMatrix) {
    struct Case {
        const char* name;
        double angle; // av_display_rotation_set: clockwise degrees
        bool mirrored;
        Corners stored;
    };
    // Each stored entry becomes UprightCorners once it is turned and then mirrored. A clockwise
    // quarter turn brings the stored bottom left to the top left, and {Green, Blue, White, Red}
    // has Red there. With mirroring, {Red, White, Blue, Green} first turns into {Green, Red,
    // White, Blue}; swapping left and right then gives {Red, Green, Blue, White}.
    const Case cases[] = {
        {"none", 0, false, {Red, Green, Blue, White}},
        {"quarter turn", 90, false, {Green, Blue, White, Red}}, // a phone held upright
        {"half turn", 180, false, {Blue, White, Red, Green}},
        {"three quarter turns", 270, false, {White, Red, Green, Blue}},
        {"quarter turn back", -90, false, {White, Red, Green, Blue}},
        {"nearly a quarter turn", 84, false, {Green, Blue, White, Red}},
        {"mirrored", 0, true, {Green, Red, White, Blue}},
        {"quarter turn mirrored", 90, true, {Red, White, Blue, Green}},
        {"half turn mirrored", 180, true, {White, Blue, Green, Red}},
    };
    for (const char* suffix : {"mp4", "webm"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << suffix << ", " << c.name);
            // An odd number of quarter turns swaps width and height. 84 / 90 = 0.93 rounds to 1,
            // and -90 gives -1, whose remainder in C++ is -1, hence the comparison with 0 and not
            // with 1.
            const bool quarter = std::lround(c.angle / 90.0) % 2 != 0;
            const QSize storedSize = quarter ? UprightSize.transposed() : UprightSize;
            // A new directory for each case, since writeWithDisplayMatrix uses the same two file
            // names every time.
            QTemporaryDir dir;
            const QString file = writeWithDisplayMatrix(
                dir, suffix, {quadrants(storedSize, c.stored), quadrants(storedSize, c.stored)}, c.angle,
                c.mirrored);
            const auto read = VideoReader::readVideoFile(file, nullptr);
            ASSERT_TRUE(read.has_value()) << read.error().toStdString();
            ASSERT_EQ(read->size(), 2u);
            for (const QImage& frame : *read) {
                EXPECT_EQ(frame.size(), UprightSize);
                EXPECT_EQ(frame.format(), QImage::Format_RGB888);
                expectCorners(frame, UprightCorners);
            }
        }
    }
}

// Rows of 66 x 3 bytes are padded to 200, rows of 48 x 3 are not.
TEST(VideoReaderTest, TurnedFramesCountAtTheirUprightSize) {
    QTemporaryDir dir;
    const QSize stored(66, 48);
    const QImage frame = quadrants(stored, UprightCorners);
    const QString file = writeWithDisplayMatrix(dir, "mp4", {frame, frame}, 90, false);
    // Two stored frames of 66 x 48 take 2 x 200 x 48 = 19200 bytes; turned to 48 x 66 they take 2
    // x 144 x 66 = 19008. A limit of 19008 is therefore met only when frames are counted after
    // turning.
    const std::size_t uprightBytes = 2 * 48 * 3 * 66;
    // Guards the premise: if the stored frames were no larger, the case at the exact limit would
    // prove nothing.
    ASSERT_LT(uprightBytes, 2 * static_cast<std::size_t>(frame.sizeInBytes()));
    const struct {
        std::size_t limit;
        bool fits;
    } cases[] = {{uprightBytes, true}, {uprightBytes - 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const auto read = VideoReader::readVideoFile(file, nullptr, c.limit);
        EXPECT_EQ(read.has_value(), c.fits) << (read ? "" : read.error().toStdString());
        if (read) {
            ASSERT_EQ(read->size(), 2u);
            EXPECT_EQ(read->front().size(), stored.transposed());
        }
    }
}

TEST(VideoReaderTest, ImageSequenceFramesComeOutUpright) {
    struct Case {
        const char* name;
        QImageIOHandler::Transformation orientation; // the file's tag
        Corners stored;
    };
    const Case cases[] = {
        {"none", QImageIOHandler::TransformationNone, {Red, Green, Blue, White}},
        {"quarter turn", QImageIOHandler::TransformationRotate90, {Green, Blue, White, Red}},
        {"half turn", QImageIOHandler::TransformationRotate180, {Blue, White, Red, Green}},
        {"three quarter turns", QImageIOHandler::TransformationRotate270, {White, Red, Green, Blue}},
        {"mirrored", QImageIOHandler::TransformationMirror, {Green, Red, White, Blue}},
    };
    QTemporaryDir dir;
    QList<QString> paths;
    for (const Case& c : cases) {
        // Qt's Rotate270 is 7 and contains the bit of Rotate90, which is 4, so this holds for both
        // quarter turns. Rotate180 is 3 and lacks it.
        const bool quarter = (c.orientation & QImageIOHandler::TransformationRotate90) != 0;
        paths.append(QString("%1/%2.tif").arg(dir.path()).arg(paths.size()));
        QImageWriter writer(paths.last());
        // TIFF can store the orientation as a tag, so the pixels stay as given in stored and the
        // turning is left to the reader.
        writer.setTransformation(c.orientation);
        ASSERT_TRUE(writer.write(quadrants(quarter ? UprightSize.transposed() : UprightSize, c.stored)))
            << writer.errorString().toStdString();
    }
    // All files go into one sequence, so every image has to be turned by its own tag and not by
    // that of a neighbour.
    const auto read = VideoReader::readImageSequence(paths, nullptr);
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    ASSERT_EQ(read->size(), std::size(cases));
    for (std::size_t i = 0; i < read->size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ((*read)[i].size(), UprightSize);
        expectCorners((*read)[i], UprightCorners);
    }
}

// Each image read reports its share of the list, truncated: 1 x 100 / 3 = 33, 2 x 100 / 3 = 66.
// The first file that fails ends the read, so with index 1 missing only 33 is seen. An empty list
// succeeds with no frames and no progress.
TEST(VideoReaderTest, ImageSequenceReportsProgressPerImage) {
    struct Case {
        int count;
        int missing; // index of a file that is not there or not a view, or -1
        QList<int> progress;
        const char* foreignFormat = nullptr; // what the file at missing holds instead
    };
    const Case cases[] = {
        {4, -1, {25, 50, 75, 100}}, {3, -1, {33, 66, 100}}, {0, -1, {}}, {3, 1, {33}},
        {3, 2, {33, 66}, "BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " images, missing " << c.missing);
        QTemporaryDir dir;
        QList<QString> paths = writeImages(dir, c.count);
        // For a foreign format the next step writes a new file at this path, so that its .png name
        // and its content disagree.
        if (c.missing >= 0)
            QFile::remove(paths[c.missing]);
        if (c.foreignFormat) {
            ASSERT_TRUE(TestFrames::colourBars(QSize(16, 8), 0).save(paths[c.missing], c.foreignFormat));
        }
        // The controller is optional: without one the frames, errors and log must be the same, and
        // only the progress goes unchecked.
        for (const bool withController : {true, false}) {
            auto controller = withController ? std::make_shared<StatusController>() : nullptr;
            std::unique_ptr<QSignalSpy> spy;
            if (controller)
                spy = std::make_unique<QSignalSpy>(controller.get(), &StatusController::status);
            // Set up before the read and anew for each pass, so that a message of an earlier pass
            // cannot satisfy the check below.
            MessageCapture log;
            const auto read = VideoReader::readImageSequence(paths, controller);
            if (c.missing >= 0) {
                ASSERT_FALSE(read.has_value());
                EXPECT_TRUE(read.error().startsWith("Cannot read view " + paths[c.missing] + ": "))
                    << read.error().toStdString();
            } else {
                ASSERT_TRUE(read.has_value()) << read.error().toStdString();
                ASSERT_EQ(read->size(), static_cast<std::size_t>(c.count));
                // A PNG may load in another pixel format than it was saved from, so the expected
                // image is converted first to allow an exact comparison.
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
    // The six MP4 frames report k x 99 / 6, which truncates to 0, 16, 33, 49, 66 and 82. The
    // factor 99 keeps 100 free for the end of the read, so it appears once. Without a stream
    // duration there is nothing to divide by, and only the closing 100 arrives.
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

// The interruption comes before either read starts and must still be noticed. Sharing one
// controller also requires the first read to leave the interruption in place for the second.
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
    // The text file has an MP4 name but no such content. FFmpeg may reject it on opening or only
    // when looking for streams, so either message will do.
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

// The converter's vector code writes rows in whole blocks; frames of any width, in
// the phone's upright sizes and in small odd ones, must come out whole.
TEST(VideoReaderTest, VideosOfEveryWidthAreReadWhole) {
    // The run from 2 to 40 meets every remainder a row can leave against blocks of up to 32
    // pixels, odd widths included.
    QList<int> widths;
    for (int width = 2; width <= 40; ++width)
        widths.append(width);
    widths.append({360, 362, 366, 480, 720, 1080});
    // Clears the lowest bit but keeps at least 2. Width 40 in portrait gives 71, then 70; width 2
    // in landscape gives 1, then 0, then 2. Only the height is made even, the width stays as it
    // is.
    const auto evenHeight = [](int height) { return std::max(2, height & ~1); };
    QList<QSize> sizes;
    for (const int width : widths) {
        sizes.append(QSize(width, evenHeight(width * 16 / 9))); // portrait
        sizes.append(QSize(width, evenHeight(width * 9 / 16))); // landscape
    }
    const struct {
        const char* name;
        YuvTestVideo::Codec codec;
        const char* suffix;
    } codecs[] = {{"H.264", YuvTestVideo::Codec::H264, "mp4"}, {"VP9", YuvTestVideo::Codec::Vp9, "webm"}};
    QTemporaryDir dir;
    for (const auto& codec : codecs) {
        const QString file = dir.path() + "/sized." + codec.suffix;
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << codec.name << " " << size.width() << " x " << size.height());
            const QList<QImage> frames = {TestFrames::tintedQuadrants(size, 0),
                                          TestFrames::tintedQuadrants(size, 1)};
            ASSERT_TRUE(YuvTestVideo::write(file, frames, {.codec = codec.codec}));
            const auto read = VideoReader::readVideoFile(file, nullptr);
            ASSERT_TRUE(read.has_value()) << read.error().toStdString();
            ASSERT_EQ(read->size(), 2u);
            for (std::size_t i = 0; i < 2; ++i) {
                const QImage& frame = (*read)[i];
                EXPECT_EQ(frame.size(), size) << "frame " << i;
                EXPECT_EQ(frame.format(), QImage::Format_RGB888);
                // Judged by the largest difference and not by an average, which would hide a few
                // damaged pixels at the end of a row.
                EXPECT_LE(TestFrames::largestDifference(frame, frames[static_cast<qsizetype>(i)]), 3)
                    << "frame " << i;
            }
        }
    }
}

TEST(VideoReaderTest, FollowsFramesThatChangeSizeAndPixelFormat) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/changing.mkv";
    // The third frame is smaller and grey, the fourth wider, lower and in colour again. A
    // conversion set up for the first frame and kept would get their size or pixels wrong. All
    // must come out as RGB888, the grey one too.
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

    // A row of 64 x 3 = 192 bytes needs no padding, so a frame takes 192 x 48 = 9216 bytes. Two
    // frames fit into the 18442 allowed; a third would bring the sum to 27648.
    const auto read = VideoReader::readVideoFile(video, nullptr, videoLimit);
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().startsWith("Frames exceed the memory limit of")) << read.error().toStdString();
    EXPECT_TRUE(read.error().endsWith(video));

    const auto sequence = VideoReader::readImageSequence(paths, nullptr, sequenceLimit);
    ASSERT_FALSE(sequence.has_value());
    // The error ends with the path of the view that broke the limit. Two views fit, so it is the
    // third, at index 2.
    EXPECT_EQ(sequence.error().section(": ", -1), paths[2]);

    // Four frames at exactly their own size are accepted: the limit itself may be reached.
    EXPECT_TRUE(VideoReader::readVideoFile(video, nullptr, 4 * 64 * 48 * 3).has_value());
}

// A view too large for the limit is refused from its header: this one's pixel
// data is cut off, so decoding it would fail otherwise.
TEST(VideoReaderTest, ImageTooLargeForTheLimitIsRefusedBeforeDecoding) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/large.png";
    ASSERT_TRUE(TestFrames::colourBars(QSize(1024, 1024), 0).save(path));
    QFile file(path);
    // A PNG begins with an 8-byte signature and a 25-byte header chunk that holds width and
    // height, so 100 bytes keep the size and lose nearly all the rest.
    ASSERT_TRUE(file.resize(100));
    const auto read = VideoReader::readImageSequence({path}, nullptr, std::size_t{1} << 20);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), "Frames exceed the memory limit of 1.0 MiB: " + path);
    // Under the default limit the same file gets as far as decoding and fails there, which shows
    // that the first error came from the size and not from the damage.
    const auto unlimited = VideoReader::readImageSequence({path}, nullptr);
    ASSERT_FALSE(unlimited.has_value());
    EXPECT_TRUE(unlimited.error().startsWith("Cannot read view " + path + ": "))
        << unlimited.error().toStdString();
}

} // namespace
