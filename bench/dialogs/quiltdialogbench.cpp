// Times opening the quilt dialog when the first view is a poster-size TIFF:
// building the view model and the form, the proposal (grid and block size
// from the first view) and the dialog frame, without running it. For
// comparison it also times decoding that view at the block size.
//
//   quiltdialog_bench [--size WxH] [--views N] [--runs R]

#include "tessaloom/gui/dialogs/quiltviewmodel.h"
#include "tessaloom/gui/dialogs/quiltwidget.h"

#include "common/gui/simpledialog.h"
#include "common/imageutils.h"
#include "data/filesdata.h"
#include "data/quiltdata.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QSize parseSize(const QString& text) {
    const QStringList parts = text.split('x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

// A grey ramp, LZW-compressed so that the file stays small on disk.
bool writeTiff(const QString& path, QSize size) {
    QImage image(size, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        std::fill_n(image.scanLine(y), image.width(), static_cast<uchar>(y * 255 / image.height()));
    QImageWriter writer(path, "tiff");
    writer.setCompression(1);
    return writer.write(image);
}

double openDialog(const std::shared_ptr<FilesData>& candidates) {
    QElapsedTimer timer;
    timer.start();
    auto model = std::make_shared<QuiltViewModel>(std::make_shared<QuiltData>(), candidates);
    auto* form = new QuiltWidget;
    form->setModel(model);
    form->adjustSize();
    auto* dialog = new SimpleDialog(form);
    const double ms = timer.nsecsElapsed() / 1e6;
    delete dialog;
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    // scripts/inroot passes the variable through even when it is empty.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); !platform || !*platform)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"size", "First view size, WxH.", "size", "12000x8000"});
    parser.addOption({"views", "Candidate views (all the same file).", "count", "24"});
    parser.addOption({"runs", "Openings to time.", "count", "10"});
    parser.process(app);
    const QSize size = parseSize(parser.value("size"));
    const int views = std::max(1, parser.value("views").toInt());
    const int runs = std::max(1, parser.value("runs").toInt());

    QTemporaryDir folder;
    const QString path = folder.filePath("first.tif");
    QElapsedTimer timer;
    timer.start();
    if (!writeTiff(path, size)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("first view: %d x %d TIFF, %.1f MB on disk, written in %.0f ms\n", size.width(),
                size.height(), QFileInfo(path).size() / 1e6, timer.nsecsElapsed() / 1e6);

    auto candidates = std::make_shared<FilesData>();
    for (int i = 0; i < views; ++i) {
        auto file = std::make_shared<FileData>();
        file->setFilePath(path);
        candidates->append(file);
    }

    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(openDialog(candidates));
    const double first = times.front();
    std::sort(times.begin(), times.end());
    std::printf("open quilt dialog (%d views): first %.2f ms, median %.2f ms, worst %.2f ms over %d runs\n",
                views, first, times[times.size() / 2], times.back(), runs);

    QuiltViewModel model(std::make_shared<QuiltData>(), candidates);
    model.reset();
    std::printf("proposal: %d x %d blocks of %s x %s pixels\n", model.rows(), model.cols(),
                qPrintable(model.blockWidth()), qPrintable(model.blockHeight()));

    timer.restart();
    const QImage decoded = ImageUtils::loadImage(path, QuiltViewModel::MAX_BLOCK_SIZE, Qt::KeepAspectRatio);
    std::printf("for comparison, decoding the first view into 1200 x 1200: %.0f ms (%d x %d; 0 x 0 when Qt "
                "refuses it)\n",
                timer.nsecsElapsed() / 1e6, decoded.width(), decoded.height());
    return 0;
}
