// Times whole interlacing jobs over generated views and prints wall time,
// peak memory, throughput and where the time went.
//
//   interlacer_bench [--views N] [--view WxH] [--page WxH] [--ppi P] [--lpi L]
//                    [--format jpg|png] [--noise S] [--png-levels]

#include "interlacer/fileimageprovider.h"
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

struct Phases {
    qint64 lastMark = 0;
    qint64 interlacing = 0; // views: weights, reading and strips
    qint64 marks = 0;
    qint64 scaling = 0;
    qint64 writing = 0;
    qint64* current = nullptr;
};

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
    parser.addOption({"format", "View file format (jpg or png).", "F", "jpg"});
    parser.addOption({"noise", "Standard deviation of the views' grain, in 8-bit levels.", "S", "3"});
    parser.addOption({"png-levels", "Also save the print at several PNG quality settings."});
    parser.process(app);

    const int count = parser.value("views").toInt();
    const QSizeF viewSize = parseSize(parser.value("view"));
    const QSizeF pageSize = parseSize(parser.value("page"));
    const double ppi = parser.value("ppi").toDouble(), lpi = parser.value("lpi").toDouble();

    QTemporaryDir folder;
    ImageLibrary::initialize(folder.path());
    std::printf("Generating %d views of %.0f x %.0f ...\n", count, viewSize.width(), viewSize.height());
    const QList<QString> files = writeViews(folder.path(), count, viewSize.toSize(), parser.value("format"),
                                             parser.value("noise").toDouble());

    InterlacerWorkerPayload::Data data;
    data.inputFiles = files;
    data.outputFile = folder.filePath("print.png");
    data.cellSize = 1.0 / lpi;
    data.horizontalResolution = ppi;
    data.verticalResolution = ppi;
    data.totalWidth = pageSize.width();
    data.totalHeight = pageSize.height();
    data.stretchEnabled = true;
    data.requestedMarginWidth = 0.25;
    data.requestedMarginHeight = 0.25;
    data.autoBlendEnabled = true;
    InterlacerWorker worker(InterlacerWorkerPayload(std::move(data)));

    auto primary = std::make_shared<StatusController>();
    auto secondary = std::make_shared<StatusController>();
    worker.setPrimaryStatusController(primary);
    worker.setSecondaryStatusController(secondary);
    QElapsedTimer clock;
    Phases phases;
    QObject::connect(secondary.get(), &StatusController::status, [&](const Status& s) {
        const qint64 now = clock.nsecsElapsed();
        if (phases.current)
            *phases.current += now - phases.lastMark;
        phases.lastMark = now;
        const QString m = s.getMessage();
        if (m.startsWith("Processing") || m == "Initialization")
            phases.current = &phases.interlacing;
        else if (m == "Adding registration marks")
            phases.current = &phases.marks;
        else if (m == "Scaling image")
            phases.current = &phases.scaling;
        else if (m == "Writing image to disk" || m == "Saving image")
            phases.current = &phases.writing;
        else
            phases.current = nullptr;
    });

    std::printf("Interlacing on %d threads into %.4g x %.4g in at %.0f ppi, %.4g lpi ...\n",
                QThread::idealThreadCount(), pageSize.width(), pageSize.height(), ppi, lpi);
    clock.start();
    worker.start();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double peak = peakMegabytes();

    const QSize printSize = QImageReader(folder.filePath("print.png")).size();
    const double megapixels = double(std::lround(pageSize.width() * ppi)) * std::lround(pageSize.height() * ppi) / 1e6;

    // Decoding alone, for the share of reading inside the interlacing phase.
    QElapsedTimer readClock;
    readClock.start();
    const FileImageProvider provider(files, FileImageProvider::None);
    for (std::uint16_t i = 0; i < provider.getNumberOfImages(); ++i) {
        auto image = provider.getImage(i);
        std::vector<std::uint16_t> pixels(std::size_t(image->getWidth()) * image->getHeight() * 3);
        image->readPixels(0, image->getHeight(), pixels.data());
    }
    const double reading = readClock.nsecsElapsed() / 1e9;
    const double interlacing = phases.interlacing / 1e9;

    std::printf("\nwall time            %8.2f s\n", seconds);
    std::printf("peak memory          %8.0f MB\n", peak);
    std::printf("print                %8.1f MP (%d x %d), %.1f MB file\n", megapixels, printSize.width(),
                printSize.height(), QFileInfo(folder.filePath("print.png")).size() / 1e6);
    std::printf("throughput           %8.1f MP/s\n", megapixels / seconds);
    std::printf("reading views        %8.2f s  %5.1f %%\n", reading, 100 * reading / seconds);
    std::printf("interlacing          %8.2f s  %5.1f %%\n", interlacing - reading,
                100 * (interlacing - reading) / seconds);
    std::printf("registration marks   %8.2f s  %5.1f %%\n", phases.marks / 1e9, 100 * phases.marks / 1e9 / seconds);
    std::printf("stretching           %8.2f s  %5.1f %%\n", phases.scaling / 1e9, 100 * phases.scaling / 1e9 / seconds);
    std::printf("writing PNG          %8.2f s  %5.1f %%\n", phases.writing / 1e9, 100 * phases.writing / 1e9 / seconds);

    if (parser.isSet("png-levels")) {
        Image print;
        print.load(folder.filePath("print.png"));
        std::printf("\nPNG quality (tens: zlib level, units: filter)\n");
        for (int quality : {0, 10, 11, 12, 13, 14, 15, 20, 30, 40, 60, 65, 95}) {
            print.setCompression(static_cast<unsigned char>(quality));
            QElapsedTimer saveClock;
            saveClock.start();
            print.save(folder.filePath("level.png"), nullptr);
            std::printf("  %3d  %7.2f s  %8.1f MB\n", quality, saveClock.nsecsElapsed() / 1e9,
                        QFileInfo(folder.filePath("level.png")).size() / 1e6);
        }
    }
    return 0;
}
