// Times the mechanical and optical pitch-test jobs and a quilt job and
// prints wall time and peak memory. With --keep the files stay in the given
// folder, each with a small preview beside it.
//
//   pitchtest_bench [--page WxH] [--ppi P] [--pitches START:END]
//                   [--quilt ROWSxCOLS] [--block WxH] [--keep FOLDER]

#include "interlacer/imagelibrary.h"
#include "interlacer/mechanicalpitchtestworker.h"
#include "interlacer/opticalpitchtestworker.h"
#include "interlacer/quiltworker.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <functional>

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

// Runs one job on this thread and prints its figures; false when it did not complete.
template <typename Worker>
bool time(const char* name, Worker& worker, const QString& output) {
    auto controller = std::make_shared<StatusController>();
    Status last;
    QElapsedTimer timer;
    // Time per kind of report: strips, scaling, saving and the like.
    QMap<QString, qint64> phases;
    qint64 mark = 0;
    QObject::connect(controller.get(), &StatusController::status, [&](const Status& s) {
        const qint64 now = timer.nsecsElapsed();
        QString phase = last.getMessage();
        phase.replace(QRegularExpression("\\d+ of \\d+"), "N of M");
        phases[phase] += now - mark;
        mark = now;
        last = s;
    });
    worker.setStatusController(controller);
    timer.start();
    worker.onStarted();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%-22s %8.3f s  %8.1f MB peak  %10.1f kB file  %s\n", name, seconds, peakMegabytes(),
                QFileInfo(output).size() / 1024.0, qPrintable(last.getMessage()));
    for (auto it = phases.cbegin(); it != phases.cend(); ++it) {
        if (it.value() > timer.nsecsElapsed() / 50)
            std::printf("    %-36s %8.3f s\n", qPrintable(it.key()), it.value() / 1e9);
    }
    return last.getState() == Status::Completed;
}

void writePreview(const QString& path, int width) {
    const QImage image(path, "PNG");
    if (image.isNull())
        return;
    const QString preview =
        QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + "-preview.png";
    image.scaledToWidth(width, Qt::SmoothTransformation).save(preview, "PNG");
}

// Views of a numbered colour field with a frame, so that each block of the quilt shows which view it holds.
QList<QString> writeViews(const QString& folder, int count) {
    QList<QString> files;
    for (int v = 0; v < count; ++v) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(v * 360 / count, 160, 230));
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 6));
        painter.drawRect(image.rect().adjusted(3, 3, -3, -3));
        QFont font = painter.font();
        font.setPixelSize(120);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(v + 1));
        painter.end();
        files << QDir(folder).filePath(QString("view%1.png").arg(v + 1, 2, 10, QChar('0')));
        image.save(files.last(), "PNG");
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    // The numbered views are painted with a font, which needs a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"page", "Page size in inches.", "WxH", "10x4"});
    parser.addOption({"ppi", "Printer resolution, both ways.", "P", "300"});
    parser.addOption({"pitches", "Start and end pitch in lenses per inch.", "START:END", "60:59.1"});
    parser.addOption({"quilt", "Rows and columns of the quilt.", "ROWSxCOLS", "3x4"});
    parser.addOption({"block", "Block size of the quilt in pixels.", "WxH", "400x300"});
    parser.addOption({"keep", "Folder that keeps the files, with previews.", "FOLDER"});
    parser.process(app);

    const QSizeF page = parseSize(parser.value("page"));
    const double ppi = parser.value("ppi").toDouble();
    const QStringList pitches = parser.value("pitches").split(':');
    const QSizeF grid = parseSize(parser.value("quilt"));
    const QSizeF block = parseSize(parser.value("block"));
    if (page.isEmpty() || !(ppi > 0) || pitches.size() != 2 || grid.isEmpty() || block.isEmpty()) {
        std::fprintf(stderr, "Bad arguments\n");
        return 1;
    }
    const double start = pitches[0].toDouble(), end = pitches[1].toDouble();

    QTemporaryDir temporary;
    const QString folder = parser.isSet("keep") ? parser.value("keep") : temporary.path();
    QDir().mkpath(folder);
    ImageLibrary::initialize();
    std::printf("page %g x %g in at %g ppi: %ld x %ld pixels, pitches %g to %g\n", page.width(),
                page.height(), ppi, std::lround(page.width() * ppi), std::lround(page.height() * ppi), start,
                end);

    bool completed = true;
    const QString mechanicalPath = QDir(folder).filePath("mechanical.png");
    MechanicalPitchTestWorker mechanical(MechanicalPitchTestWorkerPayload(
        {mechanicalPath, 1 / start, 1 / end, ppi, ppi, page.width(), page.height()}));
    completed &= time("mechanical pitch test", mechanical, mechanicalPath);
    for (const auto& [type, name] : {std::pair{ColorImageType::COLOR, "optical-color"},
                                     std::pair{ColorImageType::BLACK_AND_WHITE, "optical-bw"}}) {
        const QString path = QDir(folder).filePath(QString(name) + ".png");
        OpticalPitchTestWorker optical(OpticalPitchTestWorkerPayload(
            {path, type, 1 / start, 1 / end, ppi, ppi, page.width(), page.height()}));
        completed &= time(name, optical, path);
    }

    const int rows = int(grid.width()), cols = int(grid.height());
    const QString quiltPath = QDir(folder).filePath("quilt.png");
    QuiltWorker quilt(QuiltWorkerPayload({writeViews(folder, rows * cols - 1), quiltPath, Quilt::TopDown,
                                          std::uint8_t(rows), std::uint8_t(cols),
                                          std::uint16_t(block.width()), std::uint16_t(block.height())}));
    completed &= time("quilt", quilt, quiltPath);

    if (parser.isSet("keep")) {
        for (const char* name : {"mechanical.png", "optical-color.png", "optical-bw.png", "quilt.png"})
            writePreview(QDir(folder).filePath(name), 1200);
    }
    return completed ? 0 : 1;
}
