/*
 * Runs the optical pitch test worker as a job writing into a temporary folder, and checks what it
 * reports, logs and leaves on disk. The fixture supplies a small valid job and its output path.
 * The tests let that job complete, interrupt it at a chosen message, or spoil one field so that it
 * fails. Interrupts and the log are set up before start(), and the reports and files are read once
 * it has returned.
 */
#include "interlacer/opticalpitchtestworker.h"

#include "interlacer/canvas.h"
#include "interlacer/opticalpitchtest.h"

#include "canvaspixels.h"
#include "support/messagelog.h"
#include "workerrun.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using JobRun = WorkerRun<OpticalPitchTestWorker>;
using Data = OpticalPitchTestWorkerPayload::Data;

class OpticalPitchTestWorkerTest : public ::testing::Test {
protected:
    // A page of 3 x 0.8 inches at 100 x 50 ppi: 300 x 40 pixels.
    Data job(ColorImageType type = ColorImageType::COLOR) const {
        // The two resolutions differ, so an exchange of the axes would show in the pixel size and
        // in the stored resolution.
        return Data{path(), type, 1 / 12.0, 1 / 10.0, 100, 50, 3, 0.8};
    }
    QString path() const { return m_dir.filePath("test.png"); }
    QTemporaryDir m_dir;
};

TEST_F(OpticalPitchTestWorkerTest, WritesEitherPaletteAndLogsItsType) {
    struct Case {
        ColorImageType type;
        const char* logged;
    };
    for (const Case& c :
         {Case{ColorImageType::COLOR, "color"}, Case{ColorImageType::BLACK_AND_WHITE, "black & white"}}) {
        JobRun run{OpticalPitchTestWorkerPayload(job(c.type))};
        MessageLog log;
        run.start();
        EXPECT_EQ(run.finished, 1);
        EXPECT_TRUE(run.errors.isEmpty());
        // The whole list is compared, so a missing, additional or reordered message fails the
        // test.
        QStringList expected{"Initialization", "Generating vertical alignment bars"};
        for (int i = 1; i <= 10; ++i)
            expected << QString("Generating strip %1 of 10").arg(i);
        expected << "Writing image to disk" << "Process completed";
        EXPECT_EQ(run.messages(), expected) << c.logged;
        EXPECT_EQ(run.reports.last().getState(), Status::Completed);
        // The job holds cell sizes in inches while the log gives pitches, their reciprocals: 1/12
        // is logged as 12.
        EXPECT_TRUE(
            log.contains(QString("Creating Optical Pitch Test with parameters\n\toutputFile: %1\n\ttype: %2\n"
                                 "\tpitchStart: 12,\n\tpitchEnd: 10,\n")
                             .arg(path(), c.logged)))
            << c.logged;
        EXPECT_TRUE(
            log.contains("\tverticalResolution: 50 PPI,\n\twidth: 300 pixels,\n\theight: 40 pixels\n"));

        const QImage print = QImage(path(), "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(print.size(), QSize(300, 40));
        // PNG stores pixels per metre as whole numbers. 100 / 0.0254 is 3937.008, but 50 / 0.0254
        // is 1968.5, so the vertical value may be rounded either way.
        EXPECT_EQ(print.dotsPerMeterX(), 3937);
        EXPECT_NEAR(print.dotsPerMeterY(), 50 / 0.0254, 1);
        // The expected pixels come from drawing the same test directly onto a canvas. This checks
        // that the worker passes on its parameters and saves faithfully, not that the pattern
        // itself is right.
        Canvas canvas(300, 40, 100, 50);
        ASSERT_TRUE(OpticalPitchTest(100, 1 / 12.0, 1 / 10.0, c.type).generate(canvas));
        const CanvasPixels pixels(canvas);
        int mismatches = 0;
        for (unsigned int y = 0; y < 40; ++y) {
            for (unsigned int x = 0; x < 300; ++x) {
                const QRgb actual = print.pixel(int(x), int(y));
                const auto wanted = pixels.at(x, y);
                // Dividing by 257 maps 0 to 65535 onto 0 to 255 but truncates: 65534 gives 254
                // where rounding gives 255. A difference of one level is therefore accepted.
                mismatches += std::abs(qRed(actual) - wanted[0] / 257) > 1 ||
                              std::abs(qGreen(actual) - wanted[1] / 257) > 1 ||
                              std::abs(qBlue(actual) - wanted[2] / 257) > 1;
            }
        }
        EXPECT_EQ(mismatches, 0) << c.logged;
    }
}

TEST_F(OpticalPitchTestWorkerTest, AnInterruptedJobWritesNoFile) {
    struct Case {
        const char* at;
        QStringList after; // the job's reports after the interrupt, when they are known
    };
    const Case cases[] = {
        {"Initialization", {"Interrupted", "Interrupted"}},
        {"Generating strip 3 of 10", {"Interrupted", "Interrupted"}},
        {"Saving image", {"Interrupted"}},
    };
    for (const Case& c : cases) {
        // An earlier result is put in place first, since an interrupted job must leave it
        // untouched.
        ASSERT_TRUE(workerfiles::write(path(), "previous test"));
        JobRun run{OpticalPitchTestWorkerPayload(job())};
        run.interruptAt(c.at);
        run.start();
        EXPECT_EQ(run.finished, 1) << c.at;
        EXPECT_TRUE(run.errors.isEmpty()) << c.at;
        // allMessages() is used because "Saving image" is one of the interrupt points, and the
        // messages() of a complete run do not list it.
        const QStringList messages = run.allMessages();
        // If the job did not report the chosen message, indexOf gives -1 and the whole list is
        // compared, which fails.
        EXPECT_EQ(messages.mid(messages.indexOf(c.at) + 1), c.after) << c.at;
        EXPECT_EQ(run.reports.last().getState(), Status::Interrupted) << c.at;
        EXPECT_EQ(workerfiles::read(path()), "previous test") << c.at;
        EXPECT_EQ(workerfiles::entries(m_dir.path()), QStringList{"test.png"}) << c.at;
    }
}

TEST_F(OpticalPitchTestWorkerTest, FailuresEndFailedWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(Data&)> change;
        QString reason;
    };
    // The last case makes the page 0.01 inch wide, a single pixel at 100 ppi, while it stays 40
    // pixels high.
    const Case cases[] = {
        {"unwritable folder", [](Data& d) { d.outputFile = "/proc/tessaloom-none/test.png"; },
         "/proc/tessaloom-none/test.png"},
        {"no end pitch", [](Data& d) { d.cellSizeEnd = -1; }, "greater than zero"},
        {"page too narrow for its height", [](Data& d) { d.width = 0.01; }, "too small"},
    };
    for (const Case& c : cases) {
        Data data = job();
        // The change is made to an otherwise valid job, so the reason reported can come only from
        // the altered field.
        c.change(data);
        JobRun run{OpticalPitchTestWorkerPayload(std::move(data))};
        run.start();
        EXPECT_EQ(run.finished, 1) << c.name;
        // This has to stop the test on failure, because the checks after it read the first error.
        ASSERT_EQ(run.errors.size(), 1) << c.name;
        EXPECT_TRUE(run.errors[0].contains(c.reason)) << c.name << ": " << run.errors[0].toStdString();
        EXPECT_EQ(run.reports.last().getState(), Status::Failed) << c.name;
        EXPECT_EQ(run.reports.last().getDescription(), run.errors[0]) << c.name;
        EXPECT_FALSE(run.allMessages().contains("Process completed")) << c.name;
        // Nothing was written beforehand, so even a partial or temporary file left by the failed
        // job would show here.
        EXPECT_TRUE(workerfiles::entries(m_dir.path()).isEmpty()) << c.name;
    }
}

} // namespace
