// Writes cut short: a job cancelled once its last pixel is drawn keeps the
// previous file, and a process killed while it saves leaves the old file or
// the new one, never a torn one, and no partial file beside it.

#include "writejobs.h"

#include "support/failingcalls.h"

#include "interlacer/interlacerworker.h"
#include "interlacer/opticalpitchtestworker.h"

#include "common/statuscontroller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include <signal.h>

namespace {

// One run of a job that writes `output`, cancelled at its n-th report from
// "Writing image to disk" on (none: it runs to the end).
struct CancelledRun {
    QList<Status> reportsFromTheWrite; // the reports from "Writing image to disk" on
    Status::State state = Status::Initial;
};

using JobRunner = std::function<void(const QString& output, const QString& work,
                                     const std::shared_ptr<StatusController>& controller)>;

CancelledRun runCancelled(const JobRunner& job, const QString& output, const QString& work,
                          qsizetype cancelAt) {
    auto controller = std::make_shared<StatusController>();
    CancelledRun run;
    bool writing = false;
    QObject::connect(controller.get(), &StatusController::status, [&](const Status& status) {
        writing = writing || status.getMessage() == "Writing image to disk";
        if (status.isTerminal())
            run.state = status.getState();
        if (!writing || status.isTerminal())
            return;
        if (run.reportsFromTheWrite.size() == cancelAt)
            controller->interrupt();
        run.reportsFromTheWrite << status;
    });
    job(output, work, controller);
    return run;
}

void interlace(const QString& output, const QString& work,
               const std::shared_ptr<StatusController>& controller) {
    ASSERT_TRUE(writejobs::writeViews(work + "/views", 3, 240, 80));
    InterlacerWorkerPayload::Data data;
    for (const QString& name : QDir(work + "/views").entryList(QDir::Files, QDir::Name))
        data.inputFiles << work + "/views/" + name;
    data.outputFile = output;
    data.cellSize = 1 / 60.0;
    data.horizontalResolution = data.verticalResolution = 300;
    data.totalWidth = 2.4;
    data.totalHeight = 0.8;
    InterlacerWorker worker{InterlacerWorkerPayload(std::move(data))};
    worker.setPrimaryStatusController(std::make_shared<StatusController>());
    worker.setSecondaryStatusController(controller);
    QSignalSpy saved(&worker, &InterlacerWorker::imageSaved);
    worker.start();
    if (controller->isInterrupted()) {
        EXPECT_EQ(saved.count(), 0) << "an interrupted job announces no image";
    }
}

void pitchTest(const QString& output, const QString&, const std::shared_ptr<StatusController>& controller) {
    OpticalPitchTestWorker worker{
        OpticalPitchTestWorkerPayload({output, ColorImageType::COLOR, 1 / 61.0, 1 / 59.0, 300, 300, 3, 2})};
    worker.setStatusController(controller);
    worker.onStarted();
}

// Reports from the start of the write to the end of the job are moments to
// cancel at: the first, the last (the writer's final progress, whatever it
// reports) and some between.
QList<qsizetype> cancelPoints(qsizetype reports) {
    QList<qsizetype> points;
    for (const qsizetype at :
         {qsizetype(0), qsizetype(1), reports / 4, reports / 2, 3 * reports / 4, reports - 2, reports - 1}) {
        if (at >= 0 && at < reports && !points.contains(at))
            points << at;
    }
    return points;
}

TEST(InterruptedWriteTest, CancelAfterTheLastPixelKeepsThePreviousFile) {
    const struct {
        const char* name;
        JobRunner run;
    } jobs[] = {{"interlaced print", interlace}, {"pitch test", pitchTest}};
    const QByteArray previous = "the print from yesterday";
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        QTemporaryDir dir;
        const QString output = dir.filePath("out/print.png");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
        const CancelledRun whole = runCancelled(job.run, output, dir.path(), -1);
        ASSERT_EQ(whole.state, Status::Completed);
        ASSERT_FALSE(whole.reportsFromTheWrite.isEmpty());
        for (const qsizetype at : cancelPoints(whole.reportsFromTheWrite.size())) {
            SCOPED_TRACE(QString("cancelled at \"%1\" %2")
                             .arg(whole.reportsFromTheWrite[at].getMessage())
                             .arg(whole.reportsFromTheWrite[at].getValue())
                             .toStdString());
            ASSERT_TRUE(writejobs::writeAll(output, previous));
            const CancelledRun cancelled = runCancelled(job.run, output, dir.path(), at);
            EXPECT_EQ(cancelled.state, Status::Interrupted);
            EXPECT_EQ(writejobs::readAll(output), previous);
            EXPECT_EQ(
                QDir(dir.filePath("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList{"print.png"});
        }
    }
}

// Whether the process has a file open in the folder: a writer's file, named or not.
bool writesInto(qint64 pid, const QString& folder) {
    const QString fds = QString("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds + "/" + fd).startsWith(folder + "/"))
            return true;
    }
    return false;
}

struct KilledRun {
    bool killedWhileWriting = false;
    bool finished = false;
};

// Starts the command line and kills it `delayMs` after it opened a file in the output folder.
KilledRun interlaceAndKill(const QStringList& arguments, const QString& folder, int delayMs) {
    QProcess process;
    process.start(TESSALOOM_EXECUTABLE, arguments);
    KilledRun run;
    if (!process.waitForStarted(30000))
        return run;
    QElapsedTimer clock;
    clock.start();
    while (process.state() == QProcess::Running && clock.elapsed() < 120000) {
        if (writesInto(process.processId(), folder)) {
            QThread::msleep(std::uint64_t(delayMs));
            run.killedWhileWriting = process.state() == QProcess::Running;
            ::kill(pid_t(process.processId()), SIGKILL);
            break;
        }
        QThread::usleep(200);
    }
    process.waitForFinished(120000);
    run.finished = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

TEST(InterruptedWriteTest, KilledWhileSavingALargePrintLeavesTheOldOrTheNewFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(writejobs::writeViews(dir.filePath("views"), 3, 1200, 1500));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    const QString output = dir.filePath("out/print.png");
    // 4 x 5 inches at 300 ppi: 1200 x 1500 pixels of noise, several megabytes of PNG.
    const QStringList arguments = writejobs::interlacerArguments(dir.filePath("views"), output, 4, 5);
    ASSERT_TRUE(writejobs::writeAll(output, "old"));
    QProcess whole;
    whole.start(TESSALOOM_EXECUTABLE, arguments);
    ASSERT_TRUE(whole.waitForFinished(300000));
    ASSERT_EQ(whole.exitCode(), 0) << whole.readAllStandardError().toStdString();
    const QByteArray newBytes = writejobs::readAll(output);
    const QImage newImage(output);
    ASSERT_EQ(newImage.size(), QSize(1200, 1500));

    // Written unnamed, a print killed before its commit leaves nothing beside the old one.
    const bool unnamed = failing_calls_unnamed_files_held(QFile::encodeName(dir.filePath("out")).constData());
    int killedWhileWriting = 0;
    for (const int delayMs : {0, 1, 2, 5, 10, 20}) {
        SCOPED_TRACE(delayMs);
        ASSERT_TRUE(writejobs::writeAll(output, "old"));
        const KilledRun run = interlaceAndKill(arguments, dir.filePath("out"), delayMs);
        killedWhileWriting += run.killedWhileWriting && !run.finished;
        if (unnamed) {
            EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                      QStringList{"print.png"});
        }
        const QByteArray left = writejobs::readAll(output);
        if (left == "old" || left == newBytes)
            continue;
        // Another encoding of the same print would do too; a torn one would not decode whole.
        EXPECT_EQ(QImage(output), newImage) << "a torn print of " << left.size() << " bytes";
    }
    std::cout << killedWhileWriting << " of 6 kills landed while the print was being written\n";
    EXPECT_GT(killedWhileWriting, 0) << "no kill landed while the print was being written";
}

// Waits for the held sync's mark: the job is in its last sync.
bool waitForMark(const QString& mark) {
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(mark) && clock.elapsed() < 120000)
        QThread::msleep(2);
    return QFile::exists(mark);
}

TEST(InterruptedWriteTest, ACancelDuringTheLastSyncKeepsThePreviousFile) {
    const struct {
        const char* name;
        JobRunner run;
    } jobs[] = {{"interlaced print", interlace}, {"pitch test", pitchTest}};
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
        const QString output = dir.filePath("out/print.png");
        ASSERT_TRUE(writejobs::writeAll(output, "the print from yesterday"));
        const QString mark = dir.filePath("syncing");
        failing_calls_hold_syncs(QFile::encodeName(dir.filePath("out")).constData(),
                                 QFile::encodeName(mark).constData());
        auto controller = std::make_shared<StatusController>();
        Status::State state = Status::Initial;
        QObject::connect(controller.get(), &StatusController::status, [&state](const Status& status) {
            if (status.isTerminal())
                state = status.getState();
        });
        std::thread worker([&] { job.run(output, dir.path(), controller); });
        const bool syncing = waitForMark(mark);
        controller->interrupt();
        writejobs::writeAll(mark + ".release", "");
        worker.join();
        failing_calls_clear();
        EXPECT_TRUE(syncing) << "the job never synced its file";
        EXPECT_EQ(state, Status::Interrupted);
        EXPECT_EQ(writejobs::readAll(output), "the print from yesterday");
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"print.png"});
    }
}

TEST(InterruptedWriteTest, CtrlCDuringTheLastSyncKeepsThePreviousPrintAndSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(writejobs::writeViews(dir.filePath("views"), 3, 240, 80));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    const QString output = dir.filePath("out/print.png");
    ASSERT_TRUE(writejobs::writeAll(output, "old"));
    const QString mark = dir.filePath("syncing");
    qputenv("TESSALOOM_FAILING_FOLDER", QFile::encodeName(dir.filePath("out")));
    qputenv("TESSALOOM_HELD_SYNC_MARK", QFile::encodeName(mark));
    QProcess process;
    process.setProcessEnvironment(writejobs::programEnvironment());
    qunsetenv("TESSALOOM_FAILING_FOLDER");
    qunsetenv("TESSALOOM_HELD_SYNC_MARK");
    process.setReadChannel(QProcess::StandardError);
    process.start(TESSALOOM_EXECUTABLE,
                  writejobs::interlacerArguments(dir.filePath("views"), output, 2.4, 0.8));
    ASSERT_TRUE(process.waitForStarted(30000));
    const bool syncing = waitForMark(mark);
    ::kill(pid_t(process.processId()), SIGINT);
    // The sync goes on once the program has taken the signal.
    QByteArray errors;
    while (!errors.contains("Interrupting...") && process.waitForReadyRead(120000))
        errors += process.readAllStandardError();
    writejobs::writeAll(mark + ".release", "");
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_TRUE(syncing) << "the program never synced its print";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    errors += process.readAllStandardError();
    const QString text = QString::fromLocal8Bit(errors).trimmed();
    EXPECT_EQ(text.section('\n', -1).toStdString(),
              QString("Interrupted: %1 was not written").arg(output).toStdString())
        << text.toStdString();
    EXPECT_EQ(writejobs::readAll(output), "old");
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"print.png"});
}

} // namespace
