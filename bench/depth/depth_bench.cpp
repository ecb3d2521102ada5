// Times the depth-of-field blur, one depth estimate and one refocus on large
// photographs, once with a global pool of one thread and once with one thread
// per core, and prints each run's table with the peak memory of each job.
// Prints figures; asserts nothing.
//
// The real depth model is not available here, so the estimate runs a tiny
// stand-in model with the same input and output: the figure is the pipeline
// around the model (loading, squashing to 518 x 518, normalising, scaling back,
// two JPEG blobs), not the network itself.

#include "tessaloom/actions/bokehprocessor.h"
#include "tessaloom/actions/depthprocessor.h"

#include "common/config.h"
#include "data/filedata.h"
#include "depth/bokehutils.h"
#include "depth/depthestimatorservice.h"
#include "depth/testmodels.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
// The resident-memory high-water mark is reset before each job, after freed
// memory went back to the system, so that every job's peak is its own (Linux;
// without /proc the figures read 0).
void resetPeakMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

long long peakMegabytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() / 1024;
    return 0;
}

struct Figure {
    long long milliseconds = -1; // -1: failed
    long long peakMegabytes = 0;
};

// One row of the table: a job at 1 and at 5 passes.
struct Row {
    std::string job;
    Figure onePass;
    Figure fivePasses;
};

std::string duration(const Figure& figure) {
    char text[32];
    if (figure.milliseconds < 0)
        std::snprintf(text, sizeof text, "failed");
    else if (figure.milliseconds < 1000)
        std::snprintf(text, sizeof text, "%lld ms", figure.milliseconds);
    else
        std::snprintf(text, sizeof text, "%.2f s", double(figure.milliseconds) / 1000.0);
    return text;
}

void printTable(int threads, const std::vector<Row>& rows) {
    std::printf("\n| Job, %d thread(s) | 1 pass | 5 passes (the default) | peak memory, 1 / 5 passes |\n",
                threads);
    std::printf("|---|---|---|---|\n");
    for (const Row& row : rows)
        std::printf("| %s | %s | %s | %lld / %lld MB |\n", row.job.c_str(), duration(row.onePass).c_str(),
                    duration(row.fivePasses).c_str(), row.onePass.peakMegabytes,
                    row.fivePasses.peakMegabytes);
    std::printf("\n");
}

QImage photo(QSize size) {
    QRandomGenerator random(3);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] =
                qRgb(255 - x * 255 / (size.width() - 1), int(random.bounded(256)), int(random.bounded(256)));
    }
    return image;
}

QImage depthRamp(QSize size) {
    QImage depth(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            depth.scanLine(y)[x] = uchar(255 - x * 255 / (size.width() - 1));
    return depth;
}

void benchBlur(std::vector<Row>& rows) {
    for (const QSize size : {QSize(2000, 1500), QSize(4000, 3000)}) {
        const QImage image = photo(size);
        const QImage depth = depthRamp(size);
        Row row{"Blur, " + std::to_string(size.width()) + " × " + std::to_string(size.height()), {}, {}};
        for (const int passes : {1, 5}) {
            BokehUtils::Settings settings;
            settings.focusDepth = 0.0f;
            settings.blurAmount = 1.0f;
            settings.maxBlurRatio = 0.02f;
            settings.passes = passes;
            resetPeakMemory();
            QElapsedTimer timer;
            timer.start();
            const QImage blurred =
                BokehUtils::blur(std::make_shared<StatusController>(), image, depth, settings);
            const long long elapsed = timer.elapsed();
            std::printf("blur %dx%d, %d pass(es), blur amount 1: %lld ms%s\n", size.width(), size.height(),
                        passes, elapsed, blurred.isNull() ? " (FAILED)" : "");
            (passes == 1 ? row.onePass : row.fivePasses) =
                Figure{blurred.isNull() ? -1 : elapsed, peakMegabytes()};
        }
        std::printf("  blur levels held per pass: %lld MB\n",
                    9LL * size.width() * size.height() * 4 / 1000000);
        rows.push_back(row);
    }
}

void benchPipelines(const QDir& folder, bool firstRun, std::vector<Row>& rows) {
    const QString path = folder.filePath("large.png");
    if (firstRun)
        photo(QSize(4000, 3000)).save(path);
    auto file = std::make_shared<FileData>();
    file->setFilePath(path);

    QElapsedTimer timer;
    timer.start();
    auto depth = DepthProcessor(nullptr).run(file, QSize()).result();
    // The model stays loaded, so only the first run has a first call.
    if (firstRun)
        std::printf("depth pipeline 4000x3000, first call (loads the model): %lld ms%s\n", timer.elapsed(),
                    depth ? "" : " (FAILED)");
    timer.restart();
    depth = DepthProcessor(nullptr).run(file, QSize()).result();
    std::printf("depth pipeline 4000x3000 (decode PNG, estimate, two JPEG blobs): %lld ms%s\n",
                timer.elapsed(), depth ? "" : " (FAILED)");
    if (!depth)
        return;

    file->setDepthThumbnail(depth->depthThumbBlob);
    file->setDepthImage(depth->depthPreviewBlob);
    file->setDepthThumbnailGenerated(true);
    Row row{"Refocus, 4000 × 3000 (stand-in model)", {}, {}};
    for (const int passes : {1, 5}) {
        QSettings(Config::getSettingsFile(), QSettings::IniFormat).setValue("bokehQuality", passes);
        resetPeakMemory();
        timer.restart();
        const auto refocused = BokehProcessor(std::make_shared<StatusController>(), {0.2, 0.5}, 1.0f)
                                   .run(file, QSize())
                                   .bokehFuture.result();
        const long long elapsed = timer.elapsed();
        std::printf("refocus 4000x3000 from the stored depth map, %d pass(es): %lld ms%s\n", passes, elapsed,
                    refocused ? "" : " (FAILED)");
        (passes == 1 ? row.onePass : row.fivePasses) = Figure{refocused ? elapsed : -1, peakMegabytes()};
    }
    rows.push_back(row);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("models");
    QDir::setCurrent(folder.path());
    Config::setSettingsFile(QDir(folder.path()).filePath("settings.ini"));
    if (!TestModels::write(
            "good",
            QDir(folder.path()).filePath(QString("models/") + DepthEstimatorService::MODEL_FILE_NAME))) {
        std::fprintf(stderr, "could not write the stand-in depth model (python3-onnx missing?)\n");
        return 1;
    }
    // The blur and the pipelines use at most as many threads as the global pool holds.
    const int cores = std::max(1, QThread::idealThreadCount());
    bool firstRun = true;
    for (const int threads : {1, cores}) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        std::printf("%d thread(s):\n", threads);
        std::vector<Row> rows;
        benchBlur(rows);
        benchPipelines(QDir(folder.path()), firstRun, rows);
        printTable(threads, rows);
        firstRun = false;
    }
    return 0;
}
