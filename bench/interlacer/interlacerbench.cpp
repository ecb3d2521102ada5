// Times whole interlacing jobs over generated views and prints, for each job,
// wall time, peak memory, file size, throughput and where the time went. Each
// job runs in a process of its own, so that its peak memory is its own.
//
//   interlacer_bench [--views N] [--view WxH] [--page WxH] [--ppi P] [--lpi L]
//                    [--format jpg|png|both] [--noise S] [--threads N] [--runs N]
//                    [--keep FOLDER] [--png-levels]
//
// The default job: 10 views of 1600 x 2000 into 8 x 10 in at 600 ppi, 60 lpi,
// stretched, once from JPEG views and once from PNG views; --views 24
// --page 16x20 gives the poster.

#include "interlacer/image.h"
#include "interlacer/imagelibrary.h"
#include "interlacer/interlacerworker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

QSizeF parseSize(const QString& text) {
    const QStringList parts = text.split('x');
    return parts.size() == 2 ? QSizeF(parts[0].toDouble(), parts[1].toDouble()) : QSizeF();
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Photograph-like views: smooth shapes that move from view to view, with
// sensor noise so that the encoders cannot cheat.
QList<QString> writeViews(const QString& folder, int count, QSize size, const QString& format, double grain) {
    QList<QString> files;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, grain > 0.0 ? grain : 1e-9);
    for (int v = 0; v < count; ++v) {
        QImage image(size, QImage::Format_RGB888);
        const double shift = 12.0 * v;
        for (int y = 0; y < size.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                const double u = (x + shift) / size.width(), w = double(y) / size.height();
                const double r = 128 + 100 * std::sin(6.0 * u + 2.0 * w) + noise(random);
                const double g = 128 + 90 * std::cos(9.0 * w - 3.0 * u) + noise(random);
                const double b = 128 + 110 * std::sin(4.0 * (u + w)) * std::cos(7.0 * u) + noise(random);
                line[3 * x] = uchar(std::clamp(r, 0.0, 255.0));
                line[3 * x + 1] = uchar(std::clamp(g, 0.0, 255.0));
                line[3 * x + 2] = uchar(std::clamp(b, 0.0, 255.0));
            }
        }
        files << QDir(folder).filePath(QString("view%1.%2").arg(v, 3, 10, QChar('0')).arg(format));
        image.save(files.last(), nullptr, 92);
    }
    return files;
}

struct Job {
    QList<QString> views;
    QString output;
    QSizeF page;
    double ppi = 600;
    double lpi = 60;
    int threads = 0;
};

// Runs the job on this process's threads and prints its figures.
void runJob(const Job& job, const char* name) {
    ImageLibrary::initialize(QFileInfo(job.output).path());
    InterlacerWorkerPayload::Data data;
    data.inputFiles = job.views;
    data.outputFile = job.output;
    data.cellSize = 1.0 / job.lpi;
    data.horizontalResolution = job.ppi;
    data.verticalResolution = job.ppi;
    data.totalWidth = job.page.width();
    data.totalHeight = job.page.height();
    data.stretchEnabled = true;
    data.requestedMarginWidth = 0.25;
    data.requestedMarginHeight = 0.25;
    data.autoBlendEnabled = true;
    InterlacerWorker worker(InterlacerWorkerPayload(std::move(data)));
    worker.setMaxThreadCount(job.threads);
    QElapsedTimer clock;
    clock.start();
    worker.start();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double peak = peakMegabytes();

    const InterlacerWorker::Timings t = worker.timings();
    const QSize size = QImageReader(job.output).size();
    const double megapixels = double(size.width()) * size.height() / 1e6;
    const auto share = [seconds](const char* phase, double value) {
        std::printf("  %-22s %7.3f s  %5.1f %%\n", phase, value, 100 * value / seconds);
    };
    std::printf("%s, %d views, %.4g x %.4g in, %d threads\n", name, int(job.views.size()), job.page.width(),
                job.page.height(), job.threads > 0 ? job.threads : QThread::idealThreadCount());
    std::printf("  %-22s %7.3f s\n", "wall time", seconds);
    std::printf("  %-22s %7.0f MB\n", "peak memory", peak);
    std::printf("  %-22s %7.1f MB (%d x %d, %.1f MP, %.1f MP/s)\n", "file",
                QFileInfo(job.output).size() / 1e6, size.width(), size.height(), megapixels,
                megapixels / seconds);
    share("reading views", t.reading);
    share("interlacing", t.interlacing);
    share("registration marks", t.marks);
    share("stretching", t.stretching);
    share("filtering, deflating", t.deflating);
    share("writing", t.writing);
    std::fflush(stdout);
}

// The PNG quality settings on the print of the last job.
void timeQualities(const QString& print, const QString& folder) {
    ImageLibrary::initialize(folder);
    Image image;
    image.load(print);
    std::printf("\nPNG quality (tens: zlib level, units: filter) on %s\n",
                qPrintable(QFileInfo(print).fileName()));
    for (int quality : {0, 10, 11, 12, 13, 14, 15, 20, 30, 60, 62, 65, 92, 95}) {
        image.setCompression(static_cast<unsigned char>(quality));
        QElapsedTimer clock;
        clock.start();
        image.save(QDir(folder).filePath("level.png"), nullptr);
        std::printf("  %3d  %7.3f s  %8.2f MB\n", quality, clock.nsecsElapsed() / 1e9,
                    QFileInfo(QDir(folder).filePath("level.png")).size() / 1e6);
    }
    std::fflush(stdout);
}

// Runs work in a child process so that its peak memory is its own; the
// parent has started no threads of its own.
template <typename Work>
bool inChild(Work work) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        work();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    // Views are made and read through QImage, which needs no window system.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"views", "Number of views.", "N", "10"});
    parser.addOption({"view", "View size in pixels.", "WxH", "1600x2000"});
    parser.addOption({"page", "Print size in inches.", "WxH", "8x10"});
    parser.addOption({"ppi", "Printer resolution.", "P", "600"});
    parser.addOption({"lpi", "Optical pitch.", "L", "60"});
    parser.addOption({"format", "View file format: jpg, png or both.", "F", "both"});
    parser.addOption({"noise", "Standard deviation of the views' grain, in 8-bit levels.", "S", "3"});
    parser.addOption({"threads", "Threads of the job; 0 for all cores.", "N", "0"});
    parser.addOption({"runs", "Runs of each job.", "N", "1"});
    parser.addOption({"keep", "Folder that keeps the views and the prints.", "FOLDER"});
    parser.addOption({"png-levels", "Also save the print at several PNG quality settings."});
    parser.process(app);

    const int count = parser.value("views").toInt();
    const QSizeF viewSize = parseSize(parser.value("view"));
    const QSizeF pageSize = parseSize(parser.value("page"));
    QStringList formats = {parser.value("format")};
    if (formats.first() == "both")
        formats = {"jpg", "png"};

    QTemporaryDir temporary;
    const QString folder = parser.isSet("keep") ? parser.value("keep") : temporary.path();
    QDir().mkpath(folder);
    bool succeeded = true;
    QString lastPrint;
    for (const QString& format : formats) {
        const QString views = QDir(folder).filePath(format + "-views");
        QDir().mkpath(views);
        std::printf("Generating %d %s views of %.0f x %.0f ...\n", count, qPrintable(format),
                    viewSize.width(), viewSize.height());
        Job job;
        job.views = writeViews(views, count, viewSize.toSize(), format, parser.value("noise").toDouble());
        job.output = QDir(folder).filePath(format + "-print.png");
        job.page = pageSize;
        job.ppi = parser.value("ppi").toDouble();
        job.lpi = parser.value("lpi").toDouble();
        job.threads = parser.value("threads").toInt();
        const QByteArray name = (format == "jpg" ? QByteArray("JPEG views") : QByteArray("PNG views"));
        for (int run = 0; run < std::max(1, parser.value("runs").toInt()); ++run)
            succeeded &= inChild([&] { runJob(job, name.constData()); });
        lastPrint = job.output;
    }
    if (parser.isSet("png-levels"))
        succeeded &= inChild([&] { timeQualities(lastPrint, folder); });
    return succeeded ? 0 : 1;
}
