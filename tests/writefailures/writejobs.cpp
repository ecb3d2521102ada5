#include "writejobs.h"

#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "interlacer/interlacerworker.h"
#include "interlacer/opticalpitchtestworker.h"
#include "interlacer/quiltworker.h"
#include "video/imagevideoencoder.h"
#include "video/mp4videoencoder.h"
#include "video/webmvideoencoder.h"

#include "common/statuscontroller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>

#include <memory>

namespace writejobs {

QImage noise(int width, int height, unsigned int seed) {
    QImage image(width, height, QImage::Format_RGB888);
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < 3 * width; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = uchar(state >> 24);
        }
    }
    return image;
}

bool writeViews(const QString& folder, int count, int width, int height) {
    if (!QDir().mkpath(folder))
        return false;
    for (int v = 0; v < count; ++v) {
        if (!noise(width, height, unsigned(v)).save(QString("%1/view%2.png").arg(folder).arg(v)))
            return false;
    }
    return true;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QProcessEnvironment programEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains("TESSALOOM_FAILING_FOLDER"))
        return environment;
    // By name through the search path: a preloaded path cannot hold a space, as a clone's may.
    const QFileInfo library(TESSALOOM_FAILING_CALLS_LIBRARY);
    const QString searched = environment.value("LD_LIBRARY_PATH");
    environment.insert("LD_LIBRARY_PATH",
                       library.absolutePath() + (searched.isEmpty() ? "" : ":" + searched));
    environment.insert("LD_PRELOAD", library.fileName());
    // The sanitizers' runtime need not come first then.
    const QString sanitizer = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS",
                       (sanitizer.isEmpty() ? "" : sanitizer + ":") + "verify_asan_link_order=0");
    return environment;
}

QStringList interlacerArguments(const QString& views, const QString& output, double width, double height) {
    return {"--cmd",
            "interlace",
            "-i",
            views,
            "-o",
            output,
            "-f",
            "--op",
            "60",
            "--hr",
            "300",
            "--vr",
            "300",
            "--lo",
            "vertical",
            "--iw",
            QString::number(width),
            "--ih",
            QString::number(height),
            "-m",
            "inside",
            "--ts",
            "5"};
}

namespace {

// Records the last terminal report of a controller.
struct LastReport {
    explicit LastReport(const std::shared_ptr<StatusController>& controller) {
        QObject::connect(controller.get(), &StatusController::status, [this](const Status& status) {
            if (status.isTerminal())
                last = status;
        });
    }
    Status last;
};

Outcome saveProject(const QString& folder, const QString&) {
    // Enough views to take several pages.
    ProjectData project;
    project.print()->setWidth("8");
    for (int v = 0; v < 300; ++v) {
        auto view = std::make_shared<FileData>();
        view->setFilePath(QString("/photos/a long folder name for the views/view %1.png").arg(v));
        project.print()->image()->files()->append(view);
    }
    QFile file(folder + "/p.tessaloom");
    Outcome outcome;
    outcome.written = DataSerializer::saveProject(project, file, &outcome.message);
    outcome.state = outcome.written ? Status::Completed : Status::Failed;
    return outcome;
}

Outcome interlacePrint(const QString& folder, const QString& work) {
    if (!writeViews(work + "/views", 3, 240, 80))
        return {};
    InterlacerWorkerPayload::Data data;
    data.inputFiles = QDir(work + "/views").entryList(QDir::Files, QDir::Name);
    for (QString& file : data.inputFiles)
        file = work + "/views/" + file;
    data.outputFile = folder + "/print.png";
    data.cellSize = 1 / 60.0;
    data.horizontalResolution = data.verticalResolution = 300;
    data.totalWidth = 2.4;
    data.totalHeight = 0.8;
    InterlacerWorker worker{InterlacerWorkerPayload(std::move(data))};
    auto primary = std::make_shared<StatusController>();
    auto secondary = std::make_shared<StatusController>();
    worker.setPrimaryStatusController(primary);
    worker.setSecondaryStatusController(secondary);
    LastReport report(secondary);
    QSignalSpy saved(&worker, &InterlacerWorker::imageSaved);
    QSignalSpy errors(&worker, &InterlacerWorker::error);
    worker.start();
    Outcome outcome;
    outcome.written = saved.count() == 1;
    outcome.message = errors.isEmpty() ? QString() : errors.last().at(0).toString();
    outcome.state = report.last.getState();
    return outcome;
}

Outcome interlaceOnTheCommandLine(const QString& folder, const QString& work) {
    if (!writeViews(work + "/views", 3, 240, 80))
        return {};
    QProcess process;
    process.setProcessEnvironment(programEnvironment());
    process.start(TESSALOOM_EXECUTABLE,
                  interlacerArguments(work + "/views", folder + "/print.png", 2.4, 0.8));
    process.waitForFinished(120000);
    Outcome outcome;
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.written = outcome.exitCode == 0;
    // The job's log comes first; its failure is the last line.
    outcome.message = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().section('\n', -1);
    outcome.state = outcome.written ? Status::Completed : Status::Failed;
    return outcome;
}

// Runs a worker that reports on one controller and names its failure in error().
template <typename Worker>
Outcome runWorker(Worker& worker) {
    auto controller = std::make_shared<StatusController>();
    worker.setStatusController(controller);
    LastReport report(controller);
    QSignalSpy errors(&worker, &Worker::error);
    worker.onStarted();
    Outcome outcome;
    outcome.message = errors.isEmpty() ? QString() : errors.last().at(0).toString();
    outcome.state = report.last.getState();
    outcome.written = outcome.state == Status::Completed;
    return outcome;
}

Outcome pitchTest(const QString& folder, const QString&) {
    OpticalPitchTestWorker worker{OpticalPitchTestWorkerPayload(
        {folder + "/pitch.png", ColorImageType::COLOR, 1 / 61.0, 1 / 59.0, 300, 300, 3, 2})};
    return runWorker(worker);
}

Outcome quilt(const QString& folder, const QString& work) {
    if (!writeViews(work + "/views", 4, 60, 40))
        return {};
    QuiltWorkerPayload::Data data;
    for (int v = 0; v < 4; ++v)
        data.inputFiles << QString("%1/views/view%2.png").arg(work).arg(v);
    data.outputFile = folder + "/quilt.png";
    data.rows = data.cols = 2;
    data.blockWidth = 60;
    data.blockHeight = 40;
    QuiltWorker worker{QuiltWorkerPayload(std::move(data))};
    return runWorker(worker);
}

Outcome encode(VideoEncoder& encoder) {
    auto controller = std::make_shared<StatusController>();
    encoder.setStatusController(controller);
    LastReport report(controller);
    encoder.begin();
    for (unsigned int frame = 0; frame < 4; ++frame)
        encoder.addFrame(noise(128, 96, frame));
    encoder.end();
    Outcome outcome;
    outcome.message = encoder.errorString();
    outcome.written = outcome.message.isEmpty();
    outcome.state = outcome.written ? Status::Completed : report.last.getState();
    return outcome;
}

} // namespace

const std::vector<Job>& all() {
    static const std::vector<Job> jobs = {
        {"ProjectSave", {"p.tessaloom"}, "", saveProject},
        {"InterlacedPrint", {"print.png"}, "Cannot write the image file", interlacePrint},
        {"CommandLine", {"print.png"}, "Cannot write the image file", interlaceOnTheCommandLine},
        {"PitchTest", {"pitch.png"}, "Cannot write the image file", pitchTest},
        {"Quilt", {"quilt.png"}, "Cannot write the image file", quilt},
        {"Mp4",
         {"sweep.mp4"},
         "Cannot write the video file",
         [](const QString& folder, const QString& work) {
             Mp4VideoEncoder encoder(folder + "/sweep.mp4", 128, 96, 24, false, work + "/encoder");
             return encode(encoder);
         }},
        {"Webm",
         {"sweep.webm"},
         "Cannot write the video file",
         [](const QString& folder, const QString& work) {
             WebmVideoEncoder encoder(folder + "/sweep.webm", 128, 96, 24, false, work + "/encoder");
             return encode(encoder);
         }},
        {"PngSequence",
         {"sweep_001.png", "sweep_002.png"},
         "Cannot write the image file",
         [](const QString& folder, const QString&) {
             ImageVideoEncoder encoder(folder + "/sweep.png");
             return encode(encoder);
         }},
    };
    return jobs;
}

} // namespace writejobs
