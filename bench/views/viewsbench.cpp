// Times the image views' interactive paths on the offscreen platform: a committed print edit
// re-running the page filter and the view update of both previews, one anaglyph combination,
// and a repaint of a strip of thirty items.

#include "tessaloom/gui/views/anaglyphimagepreviewwidget.h"
#include "tessaloom/gui/views/compositeimagepreviewwidget.h"
#include "tessaloom/gui/views/defaultimagefilter.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/thumblistview.h"

#include "common/imageutils.h"
#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/printdata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QImage photo(const QSize& size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 3 + seed) & 255, (y * 5 + x) & 255, ((x ^ y) + seed * 7) & 255);
    }
    return image;
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

void report(const char* what, const std::vector<double>& ms, double goal) {
    std::printf("%-58s median %7.1f ms  min %7.1f ms  (goal < %.0f ms)\n", what, median(ms),
                *std::ranges::min_element(ms), goal);
}

} // namespace

int main(int argc, char** argv) {
    // An empty value (as scripts/inroot passes it) counts as unset.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); !platform || !*platform)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    constexpr int runs = 9;

    // A 2000 x 1500 view with 2 x 3 copies, shown in both previews of a 1280 x 800 window.
    auto print = std::make_shared<PrintData>();
    print->setWidth("8");
    print->setHeight("10");
    print->setMarginWidth("0.25");
    print->setMarginHeight("0.25");
    print->setRows(2);
    print->setCols(3);
    print->image()->files()->append(std::make_shared<FileData>());
    DefaultImageFilter filter;
    filter.setModel(print);
    auto* first = new ImagePreviewWidget;
    auto* second = new ImagePreviewWidget;
    first->setFilter(&filter);
    second->setFilter(&filter);
    CompositeImagePreviewWidget window(first, second);
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const QImage view = photo(QSize(2000, 1500), 1);
    first->setImage(view);
    second->setImage(view);
    std::vector<double> edits;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        emit print->dataChanged();
        edits.push_back(timer.nsecsElapsed() / 1e6);
    }
    report("print edit: filter and view update of both previews", edits, 100);

    // One combination of two 2000 x 1500 views (decode, combine, filter, show).
    AnaglyphImagePreviewWidget anaglyph;
    anaglyph.resize(640, 800);
    anaglyph.show();
    const QByteArray left = ImageUtils::imageToBlob(photo(QSize(2000, 1500), 2));
    const QByteArray right = ImageUtils::imageToBlob(photo(QSize(2000, 1500), 3));
    anaglyph.setRightImageBlob(right);
    QSignalSpy shown(&anaglyph, &AnaglyphImagePreviewWidget::anaglyphShown);
    if (!shown.wait(10000))
        return 1;
    std::vector<double> combinations;
    std::vector<double> pureCombinations;
    for (int i = 0; i < runs; ++i) {
        shown.clear();
        QElapsedTimer timer;
        timer.start();
        anaglyph.setLeftImageBlob(i % 2 ? left : right);
        if (!shown.wait(10000))
            return 1;
        combinations.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        AnaglyphImagePreviewWidget::generateAnaglyh(left, right, BALANCED);
        pureCombinations.push_back(timer.nsecsElapsed() / 1e6);
    }
    report("anaglyph run, shown in the preview", combinations, 200);
    report("anaglyph run, decode and combine only", pureCombinations, 200);

    // A strip of thirty items with thumbnails, one disabled, repainted at once.
    auto files = std::make_shared<FilesData>();
    for (int i = 0; i < 30; ++i) {
        files->append(std::make_shared<FileData>());
        const auto& file = files->item(i);
        file->setFileName(QString("view-%1.jpg").arg(i));
        file->setThumbnail(ImageUtils::imageToBlob(photo(QSize(80, 60), i)));
        file->setThumbnailGenerated(true);
    }
    files->item(4)->setEnabled(false);
    ImageListViewModel model;
    model.setModel(files, {});
    ThumbListView strip;
    strip.setModel(&model);
    strip.resize(30 * 90 + 10, strip.sizeHint().height() + 20);
    strip.show();
    if (!QTest::qWaitForWindowExposed(&strip))
        return 1;
    std::vector<double> repaints;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        strip.viewport()->repaint();
        repaints.push_back(timer.nsecsElapsed() / 1e6);
    }
    report("repaint of 30 strip items", repaints, 10);
    return 0;
}
