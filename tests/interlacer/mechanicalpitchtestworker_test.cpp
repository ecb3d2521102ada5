/*
 * Runs the pitch test worker through WorkerRun and checks what it reports, logs and leaves on
 * disk. Each job gets its data from the fixture, which points it at a temporary folder, and the
 * results are read as soon as start() returns. Covered are the rounding of inches to pixels, a
 * full run compared pixel by pixel with a directly drawn canvas, interruption at several steps,
 * and failures. In the last two the folder must end up as it was before the job.
 */
#include "interlacer/mechanicalpitchtestworker.h"

#include "interlacer/canvas.h"
#include "interlacer/mechanicalpitchtest.h"

#include "canvaspixels.h"
#include "support/messagelog.h"
#include "workerrun.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using JobRun = WorkerRun<MechanicalPitchTestWorker>;
using Data = MechanicalPitchTestWorkerPayload::Data;

TEST(MechanicalPitchTestWorkerTest, PageSizeIsRoundedToWholePixels) {
    struct Case {
        double width, height, hres, vres;
        unsigned int pixelWidth, pixelHeight;
    };
    const Case cases[] = {
        {10, 4, 300, 300, 3000, 1200},
        {8, 1, 250.0625, 100, 2001, 100}, // 2000.5 rounds away from zero
        {8, 1, 250.0624, 100, 2000, 100},
        {0, 1, 100, 100, 0, 100},
    };
    for (const Case& c : cases) {
        // The sizes can be read from a worker that has not been started. Data is filled by
        // position, with both resolutions ahead of width and height, unlike the order in Case.
        const MechanicalPitchTestWorker worker(
            MechanicalPitchTestWorkerPayload(Data{"", 0.1, 0.1, c.hres, c.vres, c.width, c.height}));
        EXPECT_EQ(worker.pixelWidth(), c.pixelWidth) << c.width << " in at " << c.hres;
        EXPECT_EQ(worker.pixelHeight(), c.pixelHeight) << c.height << " in at " << c.vres;
    }
}

class MechanicalPitchTestWorkerJobTest : public ::testing::Test {
protected:
    // A page of 4 x 1.02 inches at 100 ppi: 400 x 102 pixels.
    Data job(const QString& name = "test.png") const {
        // Lens sizes are given in inches as the reciprocal of the pitch, which is why the log is
        // expected to show 27.9 and 25.
        return Data{m_dir.filePath(name), 1 / 27.9, 1 / 25.0, 100, 100, 4, 1.02};
    }
    QString path(const QString& name = "test.png") const { return m_dir.filePath(name); }
    // GoogleTest builds a new fixture for each test, so each starts with an empty folder, which is
    // removed with its contents afterwards.
    QTemporaryDir m_dir;
};

TEST_F(MechanicalPitchTestWorkerJobTest, WritesTheTestAsPngAndReportsEachStep) {
    // A ".jpg" path still receives PNG data.
    JobRun run{MechanicalPitchTestWorkerPayload(job("test.jpg"))};
    // The log has to exist before start(), since the parameters are logged during the run.
    MessageLog log;
    run.start();
    EXPECT_EQ(run.finished, 1);
    EXPECT_TRUE(run.errors.isEmpty());

    QStringList expected{"Initialization", "Drawing guide line"};
    QList<int> values{100, 100};
    for (int i = 1; i <= 10; ++i) {
        expected << QString("Generating strip %1 of 10").arg(i);
        // Progress over the strips climbs in tens, from 10 after the first message to 100 at the
        // tenth; the closing "Process completed" goes back to 0.
        values << 10 * i;
    }
    expected << "Writing image to disk" << "Process completed";
    values << 100 << 0;
    EXPECT_EQ(run.messages(), expected);
    QList<int> actualValues;
    for (const Status& s : run.jobReports()) {
        actualValues << s.getValue();
        if (s.getMessage() == "Drawing guide line" || s.getMessage().startsWith("Generating strip")) {
            EXPECT_EQ(s.getDescription(), "Pitch Test");
            EXPECT_EQ(s.getState(), Status::Running);
            EXPECT_TRUE(s.isInterruptible());
            EXPECT_FALSE(s.isIndeterminate());
        }
    }
    EXPECT_EQ(actualValues, values);
    EXPECT_EQ(run.reports.last().getState(), Status::Completed);
    // "Saving image" shows up among all messages but not among the job's own, so its place is
    // checked separately. Were it missing, indexOf would give -1 and the comparison would fail.
    EXPECT_LT(run.allMessages().indexOf("Writing image to disk"), run.allMessages().indexOf("Saving image"));

    EXPECT_TRUE(
        log.contains("Creating Mechanical Pitch Test with parameters\n\toutputFile: " + path("test.jpg") +
                     "\n\tpitchStart: 27.9,\n\tpitchEnd: 25,\n\thorizontalResolution: 100 PPI,\n"
                     "\tverticalResolution: 100 PPI,\n\twidth: 400 pixels,\n\theight: 102 pixels\n"));

    EXPECT_TRUE(workerfiles::read(path("test.jpg")).startsWith("\x89PNG"));
    // Naming the format makes Qt decode the data as PNG despite the ".jpg" ending. The conversion
    // gives 8 bits per channel whatever depth the file has.
    const QImage print = QImage(path("test.jpg"), "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(print.size(), QSize(400, 102));
    // PNG stores resolution per metre: 100 / 0.0254 is 3937.008, kept as 3937.
    EXPECT_EQ(print.dotsPerMeterX(), 3937);
    // The file holds what the generator draws on a page of that size.
    Canvas canvas(400, 102, 100, 100);
    ASSERT_TRUE(MechanicalPitchTest(1 / 27.9, 1 / 25.0).generate(canvas));
    const CanvasPixels pixels(canvas);
    int mismatches = 0;
    for (unsigned int y = 0; y < 102; ++y) {
        for (unsigned int x = 0; x < 400; ++x) {
            const QRgb actual = print.pixel(int(x), int(y));
            const auto wanted = pixels.at(x, y);
            // Dividing by 257 maps 65535 to 255. The division truncates, so 65533 becomes 254, and
            // a difference of one is therefore accepted. A pixel counts once, however many of its
            // channels differ.
            mismatches += std::abs(qRed(actual) - wanted[0] / 257) > 1 ||
                          std::abs(qGreen(actual) - wanted[1] / 257) > 1 ||
                          std::abs(qBlue(actual) - wanted[2] / 257) > 1;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(MechanicalPitchTestWorkerJobTest, AnInterruptedJobWritesNoFile) {
    struct Case {
        const char* at;
        QStringList notReported;
    };
    // The steps run from the very start up to the saving of the image, so even an interruption
    // that late must leave the earlier file alone.
    const Case cases[] = {
        {"Initialization", {"Drawing guide line", "Generating strip 1 of 10"}},
        {"Drawing guide line", {"Generating strip 1 of 10"}},
        {"Generating strip 3 of 10", {"Generating strip 4 of 10", "Writing image to disk"}},
        {"Saving image", {"Process completed"}},
    };
    for (const Case& c : cases) {
        // An existing file under the target name shows whether the job replaced or truncated it;
        // it is written anew for each case.
        ASSERT_TRUE(workerfiles::write(path(), "previous test"));
        JobRun run{MechanicalPitchTestWorkerPayload(job())};
        run.interruptAt(c.at);
        run.start();
        EXPECT_EQ(run.finished, 1) << c.at;
        // An interruption is not an error: the job still finishes once, with no error message, and
        // ends in its own state.
        EXPECT_TRUE(run.errors.isEmpty()) << c.at;
        for (const QString& message : c.notReported)
            EXPECT_FALSE(run.allMessages().contains(message)) << c.at << ": " << message.toStdString();
        EXPECT_EQ(run.reports.last().getMessage(), "Interrupted") << c.at;
        EXPECT_EQ(run.reports.last().getState(), Status::Interrupted) << c.at;
        EXPECT_EQ(workerfiles::read(path()), "previous test") << c.at;
        // Besides the old file nothing may remain, such as a partly written temporary one. The
        // cases share the folder, so leftovers would show up in later cases too.
        EXPECT_EQ(workerfiles::entries(m_dir.path()), QStringList{"test.png"}) << c.at;
    }
}

TEST_F(MechanicalPitchTestWorkerJobTest, FailuresEndFailedWithTheReason) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    struct Case {
        const char* name;
        std::function<void(Data&)> change;
        QString reason;
    };
    // Each case spoils one field of an otherwise valid job and names a piece of text the error
    // must contain. Zero resolution makes the page 4 * 0 = 0 pixels wide; a height of 0.04 inches
    // at 100 ppi leaves 4 rows.
    const Case cases[] = {
        {"unwritable folder", [](Data& d) { d.outputFile = "/proc/tessaloom-none/test.png"; },
         "/proc/tessaloom-none/test.png"},
        {"folder in place of the file", [this](Data& d) { d.outputFile = path("folder"); }, path("folder")},
        {"no start pitch", [](Data& d) { d.lensSizeStart = 0; }, "greater than zero"},
        {"no resolution", [](Data& d) { d.horizontalResolution = 0; }, "no area"},
        {"page too low for a strip", [](Data& d) { d.height = 0.04; }, "too small"},
    };
    for (const Case& c : cases) {
        // Taking fresh data for each case keeps one case's change from carrying over into the
        // next.
        Data data = job();
        c.change(data);
        JobRun run{MechanicalPitchTestWorkerPayload(std::move(data))};
        run.start();
        EXPECT_EQ(run.finished, 1) << c.name;
        // An assertion rather than an expectation, because the following lines read errors[0].
        ASSERT_EQ(run.errors.size(), 1) << c.name;
        EXPECT_TRUE(run.errors[0].contains(c.reason)) << c.name << ": " << run.errors[0].toStdString();
        EXPECT_EQ(run.reports.last().getState(), Status::Failed) << c.name;
        EXPECT_EQ(run.reports.last().getDescription(), run.errors[0]) << c.name;
        EXPECT_FALSE(run.allMessages().contains("Process completed")) << c.name;
        // The folder made at the start is the sole entry allowed, so a failed job must not leave
        // test.png behind, not even an empty one.
        EXPECT_EQ(workerfiles::entries(m_dir.path()), QStringList{"folder"}) << c.name;
    }
}

} // namespace
