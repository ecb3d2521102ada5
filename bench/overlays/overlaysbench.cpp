// Times the overlay tools' repaints on the offscreen platform: the bandings at the most stripes the
// print check lets through (pitch 1000 at 9500 ppi over a 100 in page, about 50,000 stripes) on an
// 800-pixel preview, the margins, and the depth tool with its rulers.

#include "tessaloom/gui/overlays/bandingstoolplugin.h"
#include "tessaloom/gui/overlays/depthtoolplugin.h"
#include "tessaloom/gui/overlays/marginsplugin.h"
#include "tessaloom/gui/views/imagewidget.h"

#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "data/simulationdata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Repaints the host at once, runs times, and prints the median and the fastest.
void time(const char* what, ImageWidget& host, double goal) {
    constexpr int runs = 15;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        host.repaint();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%-58s median %7.2f ms  min %7.2f ms  (goal < %.0f ms)\n", what, median(ms),
                *std::ranges::min_element(ms), goal);
}

void show(ImageWidget& host, QSize picture) {
    host.resize(picture);
    host.setAlignment(Qt::AlignCenter);
    QPixmap pixmap(picture);
    pixmap.fill(Qt::lightGray);
    host.setPixmap(pixmap);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    // An empty value (as scripts/inroot passes it) counts as unset.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); !platform || !*platform)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    auto print = std::make_shared<PrintData>();
    print->setOpticalPitch("1000");
    print->setHorizontalResolution("9500");
    print->setWidth("100");
    print->setHeight("100");
    print->setMarginWidth("5");
    print->setMarginHeight("5");
    print->image()->files()->append(std::make_shared<FileData>());

    ImageWidget bandingsHost;
    auto* bandings = new BandingsToolPlugin;
    bandingsHost.addPlugin(bandings);
    bandings->setModel(print);
    bandings->setEnabled(true);
    show(bandingsHost, QSize(800, 800));
    std::printf("bandings: %lld stripes\n", static_cast<long long>(bandings->stripes().size()));
    time("bandings repaint, 50,000 stripes on 800 x 800", bandingsHost, 100);
    print->setOpticalPitch("60.2");
    print->setHorizontalResolution("720");
    emit print->dataChanged();
    std::printf("bandings: %lld stripes\n", static_cast<long long>(bandings->stripes().size()));
    time("bandings repaint, an ordinary print", bandingsHost, 10);

    ImageWidget marginsHost;
    auto* margins = new MarginsPlugin;
    marginsHost.addPlugin(margins);
    margins->setModel(print);
    margins->setEnabled(true);
    show(marginsHost, QSize(800, 800));
    time("margins repaint on 800 x 800", marginsHost, 10);

    auto project = std::make_shared<ProjectData>();
    project->setPrint(print);
    project->simulation()->setInterlacingDistance("20");
    project->simulation()->setAngleOfView("40");
    print->setWidth("8");
    print->setHeight("8");
    print->image()->files()->append(std::make_shared<FileData>());
    ImageWidget depthHost;
    auto* depth = new DepthToolPlugin;
    depthHost.addPlugin(depth);
    depth->setLeftIndex(0);
    depth->setRightIndex(1);
    depth->setMaxParallax(20);
    depth->setModel(project);
    depth->setEnabled(true);
    depth->rulerAction()->trigger();
    show(depthHost, QSize(800, 800));
    time("depth tool repaint, 3D ruler and 39 ticks", depthHost, 10);
    return 0;
}
