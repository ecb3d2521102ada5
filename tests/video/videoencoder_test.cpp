// Behaviour shared by the encoders that store frames and encode them in end().
#include "messagecapture.h"
#include "testframes.h"

#include "video/mp4videoencoder.h"
#include "video/videoreader.h"
#include "video/webmvideoencoder.h"

#include "common/statuscontroller.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

namespace {

const QSize FrameSize(64, 48);
constexpr std::uint16_t Fps = 24;

// One encoder under test. The make function hides the concrete class and its constructor, so the
// tests work only through VideoEncoder. The name becomes part of the gtest name and must therefore
// be unique and free of spaces and punctuation.
struct EncoderKind {
    const char* name;
    const char* suffix;
    std::function<std::unique_ptr<VideoEncoder>(const QString& file, QSize size, bool backAndForth,
                                                const QString& tmpDir)>
        make;
};

// Every entry here runs through the whole suite, so another encoder that stores its frames needs
// only a further entry.
const EncoderKind Kinds[] = {
    {"Mp4", ".mp4",
     [](const QString& file, QSize size, bool backAndForth,
        const QString& tmpDir) -> std::unique_ptr<VideoEncoder> {
         return std::make_unique<Mp4VideoEncoder>(file, size.width(), size.height(), Fps, backAndForth,
                                                  tmpDir);
     }},
    {"Webm", ".webm",
     [](const QString& file, QSize size, bool backAndForth,
        const QString& tmpDir) -> std::unique_ptr<VideoEncoder> {
         return std::make_unique<WebmVideoEncoder>(file, size.width(), size.height(), Fps, backAndForth,
                                                   tmpDir);
     }},
};

// gtest finds this function through the namespace of its argument, so it must stay beside
// EncoderKind; without it, failures would show the parameter as raw bytes.
void PrintTo(const EncoderKind& kind, std::ostream* out) { *out << kind.name; }

QColor centreColour(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

class StoredFrameEncoderTest : public ::testing::TestWithParam<EncoderKind> {
protected:
    // The fixture and its temporary folder are new for each test. The "run" folder is kept apart
    // from the output files, so that workFolders() sees nothing but what the encoders create.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("run"));
    }
    QString output(const QString& base) const { return m_dir.path() + "/" + base + GetParam().suffix; }
    // The run's temporary folder, in which each encoder makes its "encoder" folder.
    QString runDir() const { return m_dir.path() + "/run"; }
    QString workTemplate() const { return runDir() + "/encoder"; }
    QStringList workFolders() const { return QDir(runDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    // Covers the usual case with a usable work folder. Tests that need begin() to fail call the
    // parameter's make directly with a path whose parent does not exist.
    std::unique_ptr<VideoEncoder> make(const QString& file, bool backAndForth = false,
                                       QSize size = FrameSize) const {
        return GetParam().make(file, size, backAndForth, workTemplate());
    }

    QTemporaryDir m_dir;
};

TEST_P(StoredFrameEncoderTest, RoundTripKeepsFramesInOrder) {
    const QList<QImage> frames = TestFrames::sequence(FrameSize, 5);
    for (const bool backAndForth : {false, true}) {
        SCOPED_TRACE(backAndForth ? "back and forth" : "forward");
        // The space and the accented letters check that the path survives its way through the
        // encoder and the reader unchanged.
        const QString file = output(QString::fromUtf8("vidéo ü ") + (backAndForth ? "b" : "f"));
        QList<QImage> expected = frames;
        // The reversed copy starts with the last frame again, so that frame appears twice in a
        // row: five frames become 0 1 2 3 4 4 3 2 1 0, ten in total.
        if (backAndForth)
            std::copy(frames.crbegin(), frames.crend(), std::back_inserter(expected));

        auto controller = std::make_shared<StatusController>();
        // The spy must be connected before begin(), because the exact count below also proves that
        // begin() and addFrame() send no status of their own.
        QSignalSpy spy(controller.get(), &StatusController::status);
        {
            auto encoder = make(file, backAndForth);
            encoder->setStatusController(controller);
            encoder->begin();
            for (const QImage& frame : frames)
                encoder->addFrame(frame);
            // The folder is there while the encoder lives and holds frames, and must be gone once
            // the block ends.
            EXPECT_EQ(workFolders().size(), 1);
            EXPECT_TRUE(workFolders().value(0).startsWith("encoder"));
            encoder->end();
        }
        EXPECT_TRUE(workFolders().isEmpty()) << "the stored frames go with the encoder";

        const qsizetype total = expected.size();
        ASSERT_EQ(spy.count(), total);
        for (qsizetype i = 0; i < total; ++i) {
            const Status status = spy.at(i).at(0).value<Status>();
            EXPECT_EQ(status.getMessage(), QString("Encoding image %1 of %2").arg(i + 1).arg(total));
            EXPECT_EQ(status.getDescription(), "Encoding");
            // The percentage counts the image being announced and is rounded down: with ten images
            // it runs 10, 20 and so on, and the last one gives exactly 100.
            EXPECT_EQ(status.getValue(), static_cast<int>((i + 1) * 100 / total));
            EXPECT_TRUE(status.isInterruptible());
            EXPECT_EQ(status.getState(), Status::Running);
        }

        const auto decoded = VideoReader::readVideoFile(file, nullptr);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().toStdString();
        ASSERT_EQ(decoded->size(), static_cast<std::size_t>(total));
        double lowest = 1000.0;
        for (qsizetype i = 0; i < total; ++i) {
            const QImage& frame = (*decoded)[static_cast<std::size_t>(i)];
            EXPECT_EQ(frame.size(), FrameSize);
            EXPECT_EQ(frame.format(), QImage::Format_RGB888);
            const double psnr = TestFrames::psnr(frame, expected[i]);
            // The limit also proves the order. Neighbouring frames of the sequence differ in 8 of
            // 64 columns, which gives only about 14.5 dB between them, so a frame in the wrong
            // place fails clearly.
            EXPECT_GT(psnr, 30.0) << "frame " << i;
            lowest = std::min(lowest, psnr);
        }
        std::cout << GetParam().name << " lowest PSNR " << lowest << " dB, " << QFile(file).size()
                  << " bytes\n";
    }
}

TEST_P(StoredFrameEncoderTest, InterruptionDuringEndKeepsTheFramesSoFar) {
    const QString file = output("cut");
    auto controller = std::make_shared<StatusController>();
    QObject::connect(controller.get(), &StatusController::status, controller.get(),
                     [&](const Status& status) {
                         // This runs inside end(), while the encoder reports its progress. The
                         // space after the 3 keeps the match to that one image, where "Encoding
                         // image 30" would otherwise match too.
                         if (status.getMessage().startsWith("Encoding image 3 "))
                             controller->interrupt();
                     });
    {
        auto encoder = make(file);
        encoder->setStatusController(controller);
        encoder->begin();
        for (const QImage& frame : TestFrames::sequence(FrameSize, 6))
            encoder->addFrame(frame);
        encoder->end();
    }
    const auto decoded = VideoReader::readVideoFile(file, nullptr);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().toStdString();
    // The image whose status triggered the interruption is still encoded; the three after it are
    // dropped, and the shortened file must be a readable video.
    EXPECT_EQ(decoded->size(), 3u);
}

// An unfinished video never reaches the output: an earlier file of its name stays as it was.
TEST_P(StoredFrameEncoderTest, UnfinishedVideoLeavesNoFileAndKeepsAnEarlierOne) {
    // How far the encoder gets before it is destroyed. Only Finished calls end().
    enum class Run { NeverBegun, BeginFailed, BegunNotEnded, Finished };
    struct Case {
        const char* name;
        bool oldFile;
        Run run;
        bool fileRemains;
        // Looked at only when the file remains; false then means that a new video stands in its
        // place.
        bool oldContentRemains;
    };
    const Case cases[] = {
        {"never begun, over a user's file", true, Run::NeverBegun, true, true},
        {"begin failed, over a user's file", true, Run::BeginFailed, true, true},
        {"begun but not ended", false, Run::BegunNotEnded, false, false},
        {"begun but not ended, over an old file", true, Run::BegunNotEnded, true, true},
        {"finished", false, Run::Finished, true, false},
    };
    const QByteArray oldContent = "a file the user wants to keep";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = output("keep");
        // The cases share one file name, so what the previous case left must not count as this
        // one's old file.
        QFile::remove(file);
        if (c.oldFile) {
            // This object closes the file at the end of its block, so the old content is on disk
            // before the encoder is created.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(oldContent);
        }
        {
            // The work folder cannot be created inside a folder that does not exist, which is what
            // makes begin() fail.
            const QString tmpDir =
                c.run == Run::BeginFailed ? m_dir.path() + "/missing/encoder" : workTemplate();
            auto encoder = GetParam().make(file, FrameSize, false, tmpDir);
            if (c.run != Run::NeverBegun) {
                encoder->begin();
                encoder->addFrame(TestFrames::colourBars(FrameSize, 0));
            }
            if (c.run == Run::Finished)
                encoder->end();
        }
        // The encoder has been destroyed by now, so whatever its destructor does to the output is
        // part of the result.
        EXPECT_EQ(QFile::exists(file), c.fileRemains);
        if (c.fileRemains) {
            QFile kept(file);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll() == oldContent, c.oldContentRemains);
        }
    }
}

TEST_P(StoredFrameEncoderTest, MissingTemporaryFolderFailsBegin) {
    const QString file = output("nowhere");
    MessageCapture log;
    {
        auto encoder = GetParam().make(file, FrameSize, false, m_dir.path() + "/missing/deeper/encoder");
        // begin() reports its failure only in the log, so a caller may well go on; the two calls
        // after it must then do no harm.
        encoder->begin();
        encoder->addFrame(TestFrames::colourBars(FrameSize, 0));
        encoder->end();
    }
    EXPECT_TRUE(log.contains("Could not create temporary folder:"));
    EXPECT_TRUE(log.contains(m_dir.path() + "/missing/deeper/encoder"));
    EXPECT_FALSE(QFile::exists(file));
    // This is the path that would result from joining an empty folder name and the name of a
    // stored frame.
    EXPECT_FALSE(QFile::exists("/tmp_000.png")) << "frame paths must never fall into the root";
}

TEST_P(StoredFrameEncoderTest, NullAndOtherSizeFramesAreSkippedOrScaled) {
    const QString file = output("mixed");
    MessageCapture log;
    {
        auto encoder = make(file);
        encoder->begin();
        encoder->addFrame(QImage());
        encoder->addFrame(TestFrames::filled(QSize(32, 24), QColor(220, 30, 30)));
        // This frame already has the right size, so it passes between the two scaled ones
        // unchanged.
        encoder->addFrame(TestFrames::filled(FrameSize, QColor(30, 30, 220)));
        // A wider 32-bit frame: rows must be read through its own stride.
        encoder->addFrame(TestFrames::filled(QSize(130, 97), QColor(30, 200, 30), QImage::Format_RGB32));
        encoder->end();
    }
    EXPECT_TRUE(log.contains("Skipping null frame"));
    EXPECT_TRUE(log.contains("Scaling frame of 32x24 to 64x48"));
    EXPECT_TRUE(log.contains("Scaling frame of 130x97 to 64x48"));

    const auto decoded = VideoReader::readVideoFile(file, nullptr);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().toStdString();
    // Four frames went in and the null one leaves no gap, so the three colours follow each other
    // directly.
    ASSERT_EQ(decoded->size(), 3u);
    const QColor expected[] = {QColor(220, 30, 30), QColor(30, 30, 220), QColor(30, 200, 30)};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*decoded)[i].size(), FrameSize);
        // Each colour is strong in a different channel, so swapped channels or frames stand out:
        // red read as blue would differ by 190, far beyond the limit of 24.
        EXPECT_LT(TestFrames::distance(centreColour((*decoded)[i]), expected[i]), 24) << "frame " << i;
    }
}

TEST_P(StoredFrameEncoderTest, UnreadableStoredFrameIsSkippedWithItsPath) {
    const QString file = output("gap");
    MessageCapture log;
    QString lost;
    {
        auto encoder = make(file);
        encoder->begin();
        for (const QImage& frame : TestFrames::sequence(FrameSize, 3))
            encoder->addFrame(frame);
        // The assertion protects first() below, which must not be called on an empty list.
        ASSERT_EQ(workFolders().size(), 1);
        // The frame is removed after addFrame() has stored it and before end() reads it back. The
        // path repeats the encoder's own naming of stored frames and has to follow if that
        // changes.
        lost = runDir() + "/" + workFolders().first() + "/tmp_001.png";
        ASSERT_TRUE(QFile::remove(lost));
        encoder->end();
    }
    EXPECT_TRUE(log.contains("Skipping unreadable frame:"));
    EXPECT_TRUE(log.contains(lost));
    const auto decoded = VideoReader::readVideoFile(file, nullptr);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().toStdString();
    // The two remaining frames still make a complete video; one lost picture does not abort the
    // encoding.
    EXPECT_EQ(decoded->size(), 2u);
}

// The last argument names each instance after its encoder, so a failing test ends in Mp4 or Webm
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Encoders, StoredFrameEncoderTest, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<EncoderKind>& info) { return info.param.name; });

} // namespace
