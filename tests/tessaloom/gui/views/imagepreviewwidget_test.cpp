/*
 * Exercises a scrollable image preview through real, shown widgets: fitting, zoom steps and their
 * bounds, wheel zoom, drag panning, and filters that run on the image. The fixture shows the
 * preview and measures its viewport, and the tests size their images as multiples of that
 * viewport, so that the expected scales are plain numbers. Wheel and mouse events are sent to the
 * inner widgets, and the result is read from the scale, the scroll bars and the drawn pixmap.
 * Layout changes take effect through the event loop, so positions are measured after events have
 * been processed.
 */
#include "fakefilter.h"
#include "fakeplugin.h"

#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QImage filled(const QSize& size, QColor color = Qt::darkCyan) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Offers a wheel step to the widget and, while it is left ignored, to its parents, as the
// application does with a wheel event from the window system (a sent one does not travel).
void sendWheel(QWidget* target, const QPointF& position, int delta) {
    QPointF local = position;
    for (QWidget* widget = target; widget; widget = widget->parentWidget()) {
        QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Cleared before sending, so that an accepted event afterwards means the receiver took it
        // and the climb can stop.
        wheel.ignore();
        QApplication::sendEvent(widget, &wheel);
        if (wheel.isAccepted() || widget->isWindow())
            return;
        // Each parent has its own origin, so the point is translated before the next widget gets
        // the event.
        local = widget->mapToParent(local);
    }
}

// A shown preview whose viewport is known, so that image sizes give chosen fit scales.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        preview.resize(400, 300);
        preview.show();
        // Lets the show and resize events lay out the scroll area before its size is read.
        QCoreApplication::processEvents();
        // The size the viewport has with no scroll bars showing. The current viewport size would
        // shrink once bars appear, and the scales derived from it would be off.
        viewport = preview.scrollArea()->maximumViewportSize();
    }

    QWidget* viewportWidget() const { return preview.scrollArea()->viewport(); }

    // The image point under a viewport point, from where the pixmap is drawn.
    QPointF imagePointAt(const QPointF& point) const {
        const ImageWidget* label = preview.imageWidget();
        const QSize pixmap = label->pixmap().size();
        const QPointF labelOrigin = label->mapTo(viewportWidget(), QPoint(0, 0));
        // The label may be larger than its pixmap, which is then drawn centred, so half the spare
        // space on each axis is added to the label's origin.
        const QPointF pixmapOrigin = labelOrigin + QPointF((label->width() - pixmap.width()) / 2,
                                                           (label->height() - pixmap.height()) / 2);
        // Dividing by the scale turns screen pixels into image pixels: at scale 0.5, a point 100
        // pixels right of the pixmap's edge is image column 200.
        return (point - pixmapOrigin) / preview.currentScale();
    }

    ImagePreviewWidget preview;
    QSize viewport;
};

} // namespace

// An image twice the viewport fits at 0.5, which is also the lower zoom bound. Each step in
// multiplies by 1.25. The seventh would give about 2.38 and is cut to the upper bound of 2.0.
TEST_F(PreviewTest, NewImageIsFittedAndZoomStepsStopAtTheBounds) {
    preview.setImage(filled(viewport * 2));
    EXPECT_DOUBLE_EQ(preview.currentScale(), 0.5);
    EXPECT_FALSE(preview.isFitActionEnabled());
    EXPECT_TRUE(preview.isMaximizeActionEnabled());
    EXPECT_FALSE(preview.isZoomOutActionEnabled());
    EXPECT_TRUE(preview.isZoomInActionEnabled());

    const double steps[] = {0.625, 0.78125, 0.9765625, 1.220703125, 1.52587890625, 1.9073486328125, 2.0};
    for (double expected : steps) {
        preview.zoomIn();
        EXPECT_DOUBLE_EQ(preview.currentScale(), expected);
    }
    EXPECT_FALSE(preview.isZoomInActionEnabled());
    EXPECT_TRUE(preview.isFitActionEnabled());
    preview.zoomIn();
    EXPECT_DOUBLE_EQ(preview.currentScale(), 2.0);

    // Each step out multiplies by 0.8. From 2.0 the sixth gives about 0.524 and the seventh is
    // held at 0.5, so the remaining five must change nothing.
    for (int i = 0; i < 12; ++i)
        preview.zoomOut();
    EXPECT_DOUBLE_EQ(preview.currentScale(), 0.5);
    EXPECT_FALSE(preview.isZoomOutActionEnabled());
}

TEST_F(PreviewTest, SmallImageIsFittedAboveTheLargestZoom) {
    // The quarter size is rounded to whole pixels, so the fit is only about 4 and one side may
    // fall short of the viewport. That is why the check below asks for one matching side.
    preview.setImage(filled(viewport / 4));
    EXPECT_GT(preview.currentScale(), 2.0);
    const QSize shown = preview.imageWidget()->pixmap().size();
    EXPECT_TRUE(shown.width() == viewport.width() || shown.height() == viewport.height());
    EXPECT_TRUE(QRect(QPoint(), viewport).contains(QRect(QPoint(), shown)));
    EXPECT_FALSE(preview.isZoomInActionEnabled());
    EXPECT_FALSE(preview.isZoomOutActionEnabled());
    EXPECT_FALSE(preview.isFitActionEnabled());
    EXPECT_TRUE(preview.isMaximizeActionEnabled());

    preview.maximize();
    EXPECT_DOUBLE_EQ(preview.currentScale(), 1.0);
    // The lower bound, the fit scale, lies above the upper one.
    preview.zoomIn();
    EXPECT_DOUBLE_EQ(preview.currentScale(), 2.0);
}

TEST_F(PreviewTest, ActualSizeIsCentredAndThenDisabled) {
    preview.setImage(filled(viewport * 3));
    preview.maximize();
    EXPECT_DOUBLE_EQ(preview.currentScale(), 1.0);
    EXPECT_EQ(preview.imageWidget()->pixmap().size(), viewport * 3);
    for (QScrollBar* bar : {preview.horizontalScrollBar(), preview.verticalScrollBar()}) {
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), (bar->minimum() + bar->maximum()) / 2);
    }
    EXPECT_FALSE(preview.isMaximizeActionEnabled());
    // Moves the view off centre. At scale 1.0 a second maximize does nothing, so the bar must stay
    // at 0 and not jump back to the middle.
    preview.horizontalScrollBar()->setValue(0);
    preview.maximize();
    EXPECT_EQ(preview.horizontalScrollBar()->value(), 0);
}

TEST_F(PreviewTest, WheelStepKeepsTheImagePointUnderTheCursor) {
    // Only an axis along which the picture is larger than the viewport after the step can keep the
    // point; along a shorter one the picture is centred.
    struct Case {
        const char* name;
        QSize image;
        double startZoom; // applied about the viewport centre after the fit
        int delta;
        QPointF cursor;
        bool keepsX;
        bool keepsY;
    };
    // At the fit scale of 0.5 this picture is 0.9 viewports wide and exactly one high. One step
    // in, at 0.625, makes it 1.125 by 1.25, so both axes overflow and both must keep the point.
    const QSize tall(viewport.width() * 9 / 5,
                     viewport.height() * 2); // narrower than the viewport at the fit
    // At 0.5 this picture is one viewport wide and half a viewport high. After a step to 0.625 it
    // is 1.25 by 0.625, so it can scroll sideways but not vertically. Started at twice the fit, a
    // step in makes it 2.5 by 1.25 and both axes can keep the point.
    const QSize wide(viewport.width() * 2, viewport.height());         // lower than the viewport at the fit
    const QPointF centre(viewport.width() / 2.0, viewport.height() / 2.0);
    const Case cases[] = {
        {"in from a picture narrower than the viewport, both bars appear", tall, 1.0, 120, QPointF(150, 90),
         true, true},
        {"in from a picture lower than the viewport", wide, 1.0, 120, QPointF(250, 100), true, false},
        {"in while zoomed", wide, 2.0, 120, QPointF(300, 60), true, true},
        {"out while zoomed", tall, 3.0, -120, centre, true, true},
        {"out to a picture lower than the viewport", wide, 1.6, -120, centre, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preview.setImage(filled(c.image));
        preview.fit();
        QCoreApplication::processEvents();
        if (c.startZoom > 1.0)
            preview.scaleImageAtPoint(c.startZoom, centre);
        // The label must have its new geometry before the image point under the cursor is
        // measured.
        QCoreApplication::processEvents();
        const QPointF before = imagePointAt(c.cursor);
        const double scale = preview.currentScale();
        // The event goes to the label, so the cursor is converted from viewport to label
        // coordinates.
        sendWheel(preview.imageWidget(), preview.imageWidget()->mapFrom(viewportWidget(), c.cursor.toPoint()),
                  c.delta);
        EXPECT_NEAR(preview.currentScale(), scale * (c.delta > 0 ? 1.25 : 0.8), 1e-9);
        QCoreApplication::processEvents();
        const QPointF after = imagePointAt(c.cursor);
        if (c.keepsX) {
            // The drift is converted back to screen pixels. One pixel is allowed because scroll
            // bars hold whole numbers.
            EXPECT_NEAR((after.x() - before.x()) * preview.currentScale(), 0.0, 1.0);
        }
        if (c.keepsY) {
            EXPECT_NEAR((after.y() - before.y()) * preview.currentScale(), 0.0, 1.0);
        }
    }
}

TEST_F(PreviewTest, WheelSignalsSurroundTheZoomAndZeroDeltaZoomsOut) {
    preview.setImage(filled(viewport * 2));
    // Two steps in, to 0.78125, leave room for a step out. At the fit scale the lower bound would
    // hide it.
    preview.zoomIn();
    preview.zoomIn();
    QSignalSpy about(&preview, &ImagePreviewWidget::aboutToWheelZoom);
    QSignalSpy done(&preview, &ImagePreviewWidget::wheelZoomed);
    const double before = preview.currentScale();
    // Sent to the viewport itself, so the point in the signal can be compared without conversion.
    sendWheel(viewportWidget(), QPointF(20, 30), 0);
    EXPECT_DOUBLE_EQ(preview.currentScale(), before * 0.8);
    ASSERT_EQ(about.count(), 1);
    EXPECT_DOUBLE_EQ(about.at(0).at(0).toDouble(), 0.8);
    EXPECT_EQ(about.at(0).at(1).toPointF(), QPointF(20, 30));
    EXPECT_EQ(done.count(), 1);
}

// The tool is asked before the preview zooms. The log shows it saw both steps, and the zoom from
// 0.5 to 0.625 happens just for the one it left unaccepted.
TEST_F(PreviewTest, WheelThatAToolAcceptsDoesNotZoom) {
    QStringList log;
    auto* tool = new FakePlugin("tool", &log);
    preview.addPlugin(tool);
    tool->setEnabled(true);
    tool->acceptsWheel = true;
    preview.setImage(filled(viewport * 2));
    sendWheel(preview.imageWidget(), QPointF(10, 10), 120);
    EXPECT_DOUBLE_EQ(preview.currentScale(), 0.5);
    tool->acceptsWheel = false;
    sendWheel(preview.imageWidget(), QPointF(10, 10), 120);
    EXPECT_DOUBLE_EQ(preview.currentScale(), 0.625);
    EXPECT_EQ(log.filter("wheel"), (QStringList{"tool.wheel", "tool.wheel"}));
}

// The picture follows the pointer, so the bars move the opposite way: a drag of (3, 1) scrolls by
// (-3, -1). The shorter move of (2, 1) still counts as a click.
TEST_F(PreviewTest, DragPansOnlyPastThreePixelsAndOnlyWhilePanningIsAllowed) {
    struct Case {
        const char* name;
        QPoint move;
        bool panningAllowed;
        QPoint scrolled;
    };
    const Case cases[] = {
        {"click", QPoint(2, 1), true, QPoint(0, 0)},
        {"pan", QPoint(3, 1), true, QPoint(-3, -1)},
        {"tool holds the drag", QPoint(30, 20), false, QPoint(0, 0)},
    };
    preview.setImage(filled(viewport * 3));
    preview.maximize();
    ImageWidget* label = preview.imageWidget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        label->panningAllowed = c.panningAllowed;
        const QPoint start(preview.horizontalScrollBar()->value(), preview.verticalScrollBar()->value());
        // The label is larger than the viewport and scrolled, so a visible press point has to be
        // mapped into it.
        const QPoint press = label->mapFrom(viewportWidget(), QPoint(100, 100));
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(label, press + c.move);
        const QPoint now(preview.horizontalScrollBar()->value(), preview.verticalScrollBar()->value());
        EXPECT_EQ(now - start, c.scrolled);
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, press + c.move);
        EXPECT_EQ(label->cursor().shape(), Qt::OpenHandCursor);
        preview.maximize();
        // Since maximize does nothing at scale 1.0, zooming away first makes the next call centre
        // the picture again, giving each case room to scroll.
        preview.zoomIn();
        preview.maximize();
    }
}

TEST_F(PreviewTest, ResizingRefitsOnlyInFitMode) {
    preview.setImage(filled(viewport * 2));
    preview.resize(600, 450);
    QCoreApplication::processEvents();
    const QSize bigger = preview.scrollArea()->maximumViewportSize();
    EXPECT_NEAR(
        preview.currentScale(),
        std::min(bigger.width() / (viewport.width() * 2.0), bigger.height() / (viewport.height() * 2.0)),
        1e-12);

    // A zoom step leaves fit mode, so the following resize must keep the scale.
    preview.zoomIn();
    const double zoomed = preview.currentScale();
    preview.resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(preview.currentScale(), zoomed);
}

// Setting a filter does not run it on the image already shown; its own update signal or the next
// image does.
TEST_F(PreviewTest, FilterRunsOnNewImagesAndOnItsUpdatesOnly) {
    FakeFilter filter;
    preview.setImage(filled(QSize(200, 100)));
    preview.setFilter(&filter);
    EXPECT_EQ(filter.calls, 0);
    EXPECT_EQ(preview.getFilter(), &filter);
    filter.announce();
    EXPECT_EQ(filter.calls, 1);
    preview.setImage(filled(QSize(200, 100)));
    EXPECT_EQ(filter.calls, 2);

    FakeFilter other;
    preview.setFilter(&other);
    // The replaced filter must be disconnected, or its announcement would still process the image.
    filter.announce();
    EXPECT_EQ(filter.calls, 2);

    // An invalid filter result leaves no picture, so the zoom actions have nothing to act on and
    // are disabled.
    other.valid = false;
    other.announce();
    EXPECT_TRUE(preview.imageWidget()->pixmap().isNull());
    EXPECT_FALSE(preview.isZoomInActionEnabled());
    EXPECT_FALSE(preview.isMaximizeActionEnabled());
}
