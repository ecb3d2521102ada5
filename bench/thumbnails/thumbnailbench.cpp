// Times the background thumbnails of a project as the main window binds it: the
// strip's visible rows first, then the rest. Prints the time until the visible
// thumbnails are in, until every blob is in, and the longest the GUI thread went
// without running its event loop. Then one large view as JPEG, TIFF and PNG:
// the time to its thumbnail and preview and the peak memory of each.
//
//   thumbnail_bench [--views N] [--view WxH] [--visible N] [--large WxH | --large 0]

#include "common/imageutils.h"
#include "data/filedata.h"
#include "data/filesdata.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/imagesgenerator.h"
#include "tessaloom/gui/views/imagesgeneratorfactory.h"
#include "tessaloom/gui/views/thumblistview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <random>

namespace {

QSize parseSize(const QString& text) {
    const QStringList parts = text.split('x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

// A photograph-like view with fine noise, so the JPEG decoder has real work.
QImage photograph(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((seed * 37 + 90) % 360, 160, 90));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        const QPointF centre(size.width() * ((i * 0.37 + seed * 0.11) - std::floor(i * 0.37 + seed * 0.11)),
                             size.height() * (0.2 + 0.06 * i));
        QRadialGradient blob(centre, size.height() * 0.15);
        blob.setColorAt(0, QColor::fromHsv((seed * 53 + i * 29) % 360, 200, 240));
        blob.setColorAt(1, Qt::transparent);
        painter.setBrush(blob);
        painter.drawEllipse(centre, size.height() * 0.15, size.height() * 0.15);
    }
    painter.end();
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = noise(random);
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

// Three distinct photographs, copied to make up the count (each file is decoded on its own).
QStringList writeViews(const QString& folder, int count, QSize size) {
    QStringList paths;
    const int distinct = std::min(count, 3);
    for (int v = 0; v < count; ++v) {
        const QString path = QDir(folder).filePath(QString("view-%1.jpg").arg(v, 2, 10, QChar('0')));
        if (v < distinct) {
            photograph(size, v).save(path, "JPEG", 92);
        } else {
            QFile::copy(paths.at(v % distinct), path);
        }
        paths.append(path);
    }
    return paths;
}

std::shared_ptr<FilesData> listOf(const QStringList& paths) {
    auto files = std::make_shared<FilesData>();
    for (const QString& path : paths) {
        files->append(std::make_shared<FileData>());
        const auto& file = files->item(static_cast<int>(files->size() - 1));
        file->setFilePath(path);
        file->setFileName(QFileInfo(path).fileName());
    }
    return files;
}

// Jobs that make nothing: the strip's first showing costs no decoding.
class IdleFactory final : public ImagesGeneratorFactory {
    class Idle final : public ImagesGenerator {
    public:
        using ImagesGenerator::ImagesGenerator;
        void run() override {}
    };

public:
    std::unique_ptr<ImagesGenerator> createImageGenerator(const QList<int>& sizes,
                                                          const std::shared_ptr<FileData>& file) override {
        return std::make_unique<Idle>(sizes, file);
    }
};

// The resident-memory high-water mark, reset after freed memory went back to
// the system, so that each measurement's peak is its own (Linux).
void resetPeakMemory() {
    malloc_trim(0);
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

long long residentMegabytes(const QByteArray& key) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').front().toLongLong() / 1024;
    return 0;
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Wall time, and the processor time of the whole process meanwhile, which a
// loaded machine inflates less.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing timingOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    const double cpuStart = cpuSeconds();
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e9, cpuSeconds() - cpuStart};
}

double secondsOf(const std::function<void()>& work) { return timingOf(work).wall; }

// One view of the given size in each format, decoded as the strip and the
// page do: the thumbnail alone, the preview alone, and both from one job.
// Qt's readers keep their default allocation limit of 256 MB.
void benchLargeViews(QSize size) {
    QTemporaryDir folder;
    std::printf("\nlarge views of %d x %d:\n", size.width(), size.height());
    const struct {
        const char* name;
        const char* format;
        const char* suffix;
    } formats[] = {{"JPEG", "JPEG", "jpg"}, {"TIFF", "TIFF", "tif"}, {"PNG", "PNG", "png"}};
    QStringList paths;
    {
        const QImage view = photograph(size, 7);
        for (const auto& f : formats) {
            const QString path = folder.filePath(QString("large.%1").arg(f.suffix));
            const double seconds = secondsOf([&] { view.save(path, f.format, 92); });
            std::printf("  %-4s written in %5.1f s, %7.1f MB\n", f.name, seconds,
                        QFileInfo(path).size() / 1e6);
            paths.append(path);
        }
    }
    std::printf("  seconds of wall (processor) time\n");
    std::printf("  %-4s | %-16s | %-16s | %-22s | %s\n", "", "thumbnail (80)", "preview (2000)",
                "thumbnail and preview", "peak memory (rise)");
    for (int i = 0; i < paths.size(); ++i) {
        resetPeakMemory();
        const long long base = residentMegabytes("VmRSS:");
        QImage thumbnail, preview;
        const Timing thumb =
            timingOf([&] { thumbnail = ImageUtils::loadImage(paths[i], 80, Qt::KeepAspectRatio); });
        const Timing page =
            timingOf([&] { preview = ImageUtils::loadImage(paths[i], 2000, Qt::KeepAspectRatio); });
        QList<QByteArray> blobs;
        const Timing both = timingOf(
            [&] { blobs = ImagesGenerator({80, 2000}, nullptr).generateImages(paths[i], {80, 2000}); });
        const long long peak = residentMegabytes("VmHWM:");
        const bool filled =
            !thumbnail.isNull() && !preview.isNull() && !blobs.at(0).isEmpty() && !blobs.at(1).isEmpty();
        std::printf("  %-4s | %6.3f (%6.3f)  | %6.3f (%6.3f)  | %6.3f (%6.3f) %-6s | %5lld MB (%lld MB)\n",
                    formats[i].name, thumb.wall, thumb.cpu, page.wall, page.cpu, both.wall, both.cpu,
                    filled ? "" : "EMPTY", peak, peak - base);
    }
    std::printf("  goals: under 1 s each, peak under 800 MB\n");
}

} // namespace

int main(int argc, char** argv) {
    // Runs without a window system, as the README's command has none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The model and the strip talk a lot on the debug channel; the figures are the output here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"views", "Number of views.", "N", "24"});
    parser.addOption({"view", "Size of each view in pixels.", "WxH", "6000x4000"});
    parser.addOption({"visible", "Thumbnails the strip shows at once.", "N", "8"});
    parser.addOption(
        {"large", "Size of the large JPEG, TIFF and PNG view; 0 leaves them out.", "WxH", "12000x8000"});
    parser.process(app);
    const QSize large = parseSize(parser.value("large"));
    const int count = std::max(1, parser.value("views").toInt());
    const QSize size = parseSize(parser.value("view"));
    const int visibleCount = std::max(1, parser.value("visible").toInt());
    if (size.isEmpty()) {
        std::fprintf(stderr, "--view wants WxH\n");
        return 1;
    }

    QTemporaryDir folder;
    QElapsedTimer clock;
    clock.start();
    const QStringList paths = writeViews(folder.path(), count, size);
    std::printf("views: %d of %d x %d JPEG (%.1f MB each), written in %.1f s\n", count, size.width(),
                size.height(), QFileInfo(paths.first()).size() / 1e6, clock.elapsed() / 1000.0);

    ImageListViewModel model;
    ThumbListView strip;
    strip.resize(visibleCount * 90 + 8, 110);
    // The strip already shows the views once, as when a project is opened again, so that it
    // can tell its visible rows; the main window asks it before binding the project.
    model.setImagesGeneratorFactory(std::make_unique<IdleFactory>());
    model.setModel(listOf(paths), {});
    strip.setModel(&model);
    strip.show();
    QCoreApplication::processEvents();
    const QList<int> visible = strip.getVisibleIndices();
    model.setImagesGeneratorFactory(std::make_unique<ImagesGeneratorFactory>());
    std::printf("cores: %d, generation threads: %d, visible rows: %lld\n", QThread::idealThreadCount(),
                model.maxThreadCount(), static_cast<long long>(visible.size()));

    const std::shared_ptr<FilesData> files = listOf(paths);
    QSet<int> pending;
    for (int row = 0; row < count; ++row)
        pending.insert(row);
    const QSet<int> visibleSet(visible.begin(), visible.end());
    qint64 visibleDone = -1;
    qint64 allDone = -1;
    QEventLoop loop;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &loop,
                     [&](const QModelIndex& index, const QModelIndex&, const QList<int>& roles) {
                         if (!roles.contains(FileData::ImageRole))
                             return;
                         pending.remove(index.row());
                         const bool visibleLeft =
                             std::ranges::any_of(visibleSet, [&](int r) { return pending.contains(r); });
                         if (visibleDone < 0 && !visibleLeft)
                             visibleDone = clock.nsecsElapsed();
                         if (pending.isEmpty()) {
                             allDone = clock.nsecsElapsed();
                             loop.quit();
                         }
                     });

    // The GUI thread's pulse: the longest gap between two ticks is the longest stall.
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    pulse.setInterval(1);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });

    clock.restart();
    lastTick = 0;
    pulse.start();
    model.setModel(files, visible);
    const qint64 bindTime = clock.nsecsElapsed();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    pulse.stop();

    const auto ms = [](qint64 ns) { return ns / 1e6; };
    std::printf("setModel (loading pictures, queueing): %8.1f ms\n", ms(bindTime));
    std::printf("visible thumbnails in:                 %8.1f ms\n", ms(visibleDone));
    std::printf("all thumbnails and previews in:        %8.1f ms\n", ms(allDone));
    std::printf("longest GUI-thread stall:              %8.1f ms\n", ms(longestStall));
    if (allDone < 0)
        std::printf("not finished within 120 s: %lld views left\n", static_cast<long long>(pending.size()));
    if (!large.isEmpty())
        benchLargeViews(large);
    return allDone < 0 ? 2 : 0;
}
