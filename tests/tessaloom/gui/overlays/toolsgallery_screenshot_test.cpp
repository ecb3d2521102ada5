#include "support/windowshot.h"
#include "tessaloom/gui/dialogs/dialogsfixture.h"

#include "common/imageutils.h"
#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/lensorientationdata.h"
#include "data/marginspositiondata.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "data/simulationdata.h"
#include "tessaloom/gui/overlays/bandingstoggleaction.h"
#include "tessaloom/gui/overlays/bandingstoolplugin.h"
#include "tessaloom/gui/overlays/depthtoolplugin.h"
#include "tessaloom/gui/overlays/marginsplugin.h"
#include "tessaloom/gui/views/anaglyphimagepreviewwidget.h"
#include "tessaloom/gui/views/defaultimagefilter.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A sunlit scene whose discs shift with the view number: near ones one way, far ones the other.
QImage scene(const QSize& size, int view) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(150, 190, 230));
    sky.setColorAt(0.6, QColor(225, 235, 245));
    sky.setColorAt(0.61, QColor(150, 170, 110));
    sky.setColorAt(1, QColor(100, 120, 80));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor colours[] = {QColor(200, 90, 80), QColor(230, 200, 90), QColor(90, 120, 200)};
    for (int d = 0; d < 3; ++d) {
        const double shift = (d - 1) * (view - 3.5) * size.width() / 80.0;
        painter.setBrush(colours[d]);
        painter.drawEllipse(
            QPointF(size.width() * (0.25 + 0.25 * d) + shift, size.height() * (0.5 + 0.1 * d)),
            size.width() * 0.08, size.width() * 0.08);
    }
    return image;
}

std::shared_ptr<PrintData> page(const QString& pitch, LensOrientationData orientation) {
    auto print = std::make_shared<PrintData>();
    print->setWidth("8");
    print->setHeight("6");
    print->setMarginWidth("0.6");
    print->setMarginHeight("0.45");
    print->setMarginsPosition(MarginsPositionData::INSIDE);
    print->setOpticalPitch(pitch);
    print->setHorizontalResolution("720");
    print->setLensOrientation(orientation);
    for (int i = 0; i < 8; ++i) {
        print->image()->files()->append(std::make_shared<FileData>());
        print->image()->files()->item(i)->setImage(ImageUtils::imageToBlob(scene(QSize(640, 480), i)));
    }
    return print;
}

void send(QWidget* host, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), host->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(host, &event);
}

// Takes the active cross to the parallax that the ruler strip gives at that row.
void depthDrag(ImageWidget* host, const QRect& visible, int row) {
    const QPoint strip(visible.left() + 8, visible.top() + visible.height() / 2);
    send(host, QEvent::MouseMove, strip, Qt::NoButton);
    send(host, QEvent::MouseButtonPress, strip, Qt::LeftButton);
    send(host, QEvent::MouseMove, QPoint(strip.x() + 1, row), Qt::LeftButton);
    send(host, QEvent::MouseButtonRelease, QPoint(strip.x() + 1, row), Qt::NoButton);
    QApplication::processEvents();
}

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TEST(ToolsGalleryScreenshot, DepthToolBandingsAndMargins) {
    if (!WindowShot::enabled())
        GTEST_SKIP() << WindowShot::skipReason().toStdString();
    TemporarySettings settings;

    // The depth tool over the anaglyph of views 1 and 8: 40 lpi at 720 ppi, 20 in over 40 degrees.
    auto project = std::make_shared<ProjectData>();
    project->setPrint(page("40", LensOrientationData::VERTICAL));
    project->simulation()->setInterlacingDistance("20");
    project->simulation()->setAngleOfView("40");
    DefaultImageFilter depthFilter;
    depthFilter.setModel(project->print());
    auto* anaglyph = new AnaglyphImagePreviewWidget;
    anaglyph->setFilter(&depthFilter);
    auto* depth = new DepthToolPlugin;
    anaglyph->addPlugin(depth);
    depth->setLeftIndex(0);
    depth->setRightIndex(7);
    depth->setModel(project);
    auto* anaglyphMargins = new MarginsPlugin;
    anaglyph->addPlugin(anaglyphMargins);
    anaglyphMargins->setModel(project->print());
    anaglyphMargins->setEnabled(true);
    QSignalSpy shown(anaglyph, &AnaglyphImagePreviewWidget::anaglyphShown);
    const auto files = project->print()->image()->files();
    anaglyph->setLeftImageBlob(files->item(0)->image());
    anaglyph->setRightImageBlob(files->item(7)->image());

    // Bandings and margins over the page, for vertical and for horizontal lenses.
    const auto verticalPrint = page("60.2", LensOrientationData::VERTICAL);
    const auto horizontalPrint = page("60.2", LensOrientationData::HORIZONTAL);
    DefaultImageFilter verticalFilter;
    verticalFilter.setModel(verticalPrint);
    DefaultImageFilter horizontalFilter;
    horizontalFilter.setModel(horizontalPrint);
    QList<ImagePreviewWidget*> pages;
    for (const auto& [print, filter] :
         {std::pair{verticalPrint, &verticalFilter}, std::pair{horizontalPrint, &horizontalFilter}}) {
        auto* preview = new ImagePreviewWidget;
        preview->setFilter(filter);
        auto* bandings = new BandingsToolPlugin;
        preview->addPlugin(bandings);
        bandings->setModel(print);
        bandings->toggleAction()->setChecked(true);
        auto* margins = new MarginsPlugin;
        preview->addPlugin(margins);
        margins->setModel(print);
        margins->setEnabled(true);
        preview->setImage(scene(QSize(640, 480), 3));
        pages.append(preview);
    }

    QWidget window;
    window.setWindowTitle("Overlay tools");
    auto* grid = new QGridLayout(&window);
    grid->addWidget(caption("Depth tool: one cross in front of the print, one behind, 3D ruler"), 0, 0, 1, 2);
    grid->addWidget(anaglyph, 1, 0, 1, 2);
    grid->addWidget(caption("Bandings and margins, vertical lenses"), 2, 0);
    grid->addWidget(caption("Bandings and margins, horizontal lenses"), 2, 1);
    grid->addWidget(pages[0], 3, 0);
    grid->addWidget(pages[1], 3, 1);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(3, 2);
    window.resize(1000, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(shown.wait(5000) || !shown.isEmpty());
    QTest::qWait(100);

    depth->toggleAction()->trigger();
    depth->rulerAction()->trigger();
    ImageWidget* host = anaglyph->imageWidget();
    const QRect visible = depth->getVisibleArea();
    // The first cross 3 lenses in front of the print, the second 3 lenses behind it.
    depthDrag(host, visible, visible.top() + visible.height() * 8 / 10);
    const DepthToolPlugin::Location3D second = depth->crosses()[1];
    const QPoint secondAt = depth->locationToPoint({second.x, second.y});
    send(host, QEvent::MouseMove, secondAt + QPoint(5, 5), Qt::NoButton);
    for (int step = 0; step < 6; ++step) {
        QWheelEvent wheel(QPointF(secondAt), host->mapToGlobal(QPointF(secondAt)), {}, {0, 120}, Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(host, &wheel);
    }
    EXPECT_NEAR(depth->depthToParallax(depth->crosses()[0].z), 3, 0.05);
    EXPECT_NEAR(depth->depthToParallax(depth->crosses()[1].z), -3, 1e-9);
    // Hovering the first cross shows its ring.
    const DepthToolPlugin::Location2D left = depth->findCrossProjection(depth->crosses()[0], 0);
    const DepthToolPlugin::Location2D right = depth->findCrossProjection(depth->crosses()[0], 7);
    send(host, QEvent::MouseMove, depth->locationToPoint({(left.x + right.x) / 2, (left.y + right.y) / 2}),
         Qt::NoButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return depth->state() == DepthToolPlugin::IDLE; }, 3000));
    QTest::qWait(100);

    // In front of the print the right view's cross lies left of the left view's.
    const QImage shot = host->grab().toImage();
    const QPoint frontRight = depth->locationToPoint(right);
    const QPoint frontLeft = depth->locationToPoint(left);
    EXPECT_LT(frontRight.x(), frontLeft.x());
    // The light pass screens cyan over the right projection (green and blue full) and red over
    // the left one (red full); probe the cross's horizontal stroke beside its centre.
    const QRgb atRight = shot.pixel(frontRight + QPoint(12, 0));
    const QRgb atLeft = shot.pixel(frontLeft + QPoint(12, 0));
    EXPECT_GE(qGreen(atRight), 250);
    EXPECT_GE(qBlue(atRight), 250);
    EXPECT_GE(qRed(atLeft), 250);
    EXPECT_FALSE(WindowShot::save(&window, "overlays-depth-bandings-margins").isEmpty());
}
