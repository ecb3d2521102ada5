/*
 * Renders overlay plugins over generated landscape photographs and saves pictures of the window.
 * The tests are skipped unless screenshots are enabled, and they assert that a picture was saved,
 * not what it looks like. Each one shows the preview, sets the photograph, lets Qt process pending
 * events and then takes the shot.
 */
#include "tessaloom/gui/views/photofixtures.h"

#include "data/bokehdata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/marginspositiondata.h"
#include "data/position2ddata.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "support/windowshot.h"
#include "tessaloom/gui/overlays/bokehplugin.h"
#include "tessaloom/gui/overlays/statusmessageplugin.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a 6 x 4 print with 0.25 margins outside it, one file in its list, and a focus point away
// from the centre.
std::shared_ptr<ProjectData> focusProject() {
    auto project = std::make_shared<ProjectData>();
    const auto print = project->print();
    print->setWidth("6");
    print->setHeight("4");
    print->setMarginWidth("0.25");
    print->setMarginHeight("0.25");
    print->setMarginsPosition(MarginsPositionData::OUTSIDE);
    print->image()->files()->append(std::make_shared<FileData>());
    project->bokeh()->setBlurAmount("0.4");
    project->bokeh()->setFocusPoint(Position2DData("0.62", "0.45"));
    return project;
}

// Imitates the mouse without moving the real pointer, so the result does not depend on where that
// is.
void hover(ImageWidget* host, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), host->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so an event on the stack works and
    // the hover is in effect on return.
    QApplication::sendEvent(host, &move);
}

} // namespace

// The focus cross (hovered, so with its selection ring) and the blur ruler over a day and a night photograph.
TEST(OverlaysScreenshot, FocusCrossAndRulerOverLightAndDarkPhotos) {
    if (!WindowShot::enabled())
        GTEST_SKIP() << WindowShot::skipReason().toStdString();
    for (const bool light : {true, false}) {
        const auto project = focusProject();
        ImagePreviewWidget preview;
        preview.resize(640, 440);
        auto* tool = new BokehPlugin;
        preview.addPlugin(tool);
        tool->setModel(project);
        tool->setEnabled(true);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        preview.setImage(photofixtures::landscape(QSize(1300, 900), light, light ? 205 : 230));
        // Pending events are handled before the cross is located, because its pixel position is
        // asked for next.
        QCoreApplication::processEvents();
        const QPoint cross = tool->locationToPoint(tool->crossLocation());
        // The offset is about 23 pixels from the centre of the cross, near enough to hover it
        // while the pointer position stays off its middle.
        hover(preview.imageWidget(), cross + QPoint(20, 12));
        EXPECT_FALSE(WindowShot::save(&preview, light ? "focus-cross-light" : "focus-cross-dark").isEmpty());
    }
}

TEST(OverlaysScreenshot, TwoLineStatusMessage) {
    if (!WindowShot::enabled())
        GTEST_SKIP() << WindowShot::skipReason().toStdString();
    ImagePreviewWidget preview;
    preview.resize(640, 440);
    auto* status = new StatusMessagePlugin;
    preview.addPlugin(status);
    status->setEnabled(true);
    // The line break makes this the two-line case.
    status->setMessage("Computing depth map...\n42 %");
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.setImage(photofixtures::landscape(QSize(1300, 900), true, 40));
    QCoreApplication::processEvents();
    EXPECT_FALSE(WindowShot::save(&preview, "status-message-two-lines").isEmpty());
}
