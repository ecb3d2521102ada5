/*
 * Exercises a focus point and blur overlay inside a real, exposed image widget. A bench joins a
 * project, a host showing a picture, and the overlay; mouse events go to the host, the overlay
 * moves its cross or blur value, and a release writes texts into the project's bokeh data. The
 * tests then read the overlay, those texts, signal spies or the primitives recorded while
 * painting. Positions come in three forms: host pixels, inches from the page centre with y growing
 * downwards, and values normalized to the print without its margins, where 0.5 is the middle. A
 * hover must precede a press, because it decides what the press grabs.
 */
#include "support/qtprinters.h"
#include "support/recordingpaintdevice.h"

#include "common/imageutils.h"
#include "data/bokehdata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/marginspositiondata.h"
#include "data/position2ddata.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "tessaloom/gui/overlays/bokehplugin.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Kind = RecordedPrimitive::Kind;
using Location = BokehPlugin::Location2D;

// An 8 x 6 in print with 1 in margins outside it (a 10 x 8 in page) shown as a 400 x 320 picture,
// 40 pixels to the inch, centred in a 420 x 340 host: the page centre is at (210, 170).
struct FocusBench {
    // Without a project the plugin gets no model, but the bench still owns one, so a test can
    // check that its data stays untouched. An empty picture leaves the host without a pixmap. The
    // ratio scales the pixmap's real pixels and not its size on screen.
    explicit FocusBench(bool withProject = true, QSize picture = QSize(400, 320), double ratio = 1.0) {
        project = std::make_shared<ProjectData>();
        const auto print = project->print();
        print->setWidth("8");
        print->setHeight("6");
        print->setMarginWidth("1");
        print->setMarginHeight("1");
        // With the margins outside, the 8 x 6 print grows to a 10 x 8 page; the normalized values
        // still refer to the 8 x 6 part.
        print->setMarginsPosition(MarginsPositionData::OUTSIDE);
        for (const QColor color : {QColor(Qt::red), QColor(Qt::blue)}) {
            print->image()->files()->append(std::make_shared<FileData>());
            const auto& file =
                print->image()->files()->item(static_cast<int>(print->image()->files()->size() - 1));
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(color);
            file->setImage(ImageUtils::imageToBlob(image));
            // Both files start out as already refocused, so a test can tell whether a release
            // cleared them.
            file->setBokehImage("refocused");
            file->setBokehImageGenerated(true);
        }
        host.resize(420, 340);
        host.setAlignment(Qt::AlignCenter);
        if (!picture.isEmpty()) {
            // At ratio 2 this makes 800 x 640 real pixels, which the device pixel ratio below
            // brings back to 400 x 320 logical ones, so the page centre stays at (210, 170).
            QPixmap pixmap(picture * ratio);
            pixmap.fill(Qt::darkGray);
            pixmap.setDevicePixelRatio(ratio);
            host.setPixmap(pixmap);
        }
        host.addPlugin(plugin);
        if (withProject)
            plugin->setModel(project);
        plugin->setEnabled(true);
        host.show();
        // Events and painting need a shown window with its final geometry, so the bench waits for
        // it before any test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Sends the event to the host and not to the plugin, so the host's own forwarding is part of
    // what is tested. Delivery is synchronous: the plugin's state can be read as soon as this
    // returns.
    void send(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), host.mapToGlobal(QPointF(local)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&host, &event);
    }
    void hover(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    // Qt reports a move with no causing button; the held button shows up in the button set alone,
    // and that is what tells a drag from a hover.
    void drag(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    // The released button is named as the cause but is no longer among the held ones.
    void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void dragFrom(QPoint from, QPoint to) {
        // The hover comes first because the grab is judged from the last hovered position; a press
        // alone would use whatever position was left from before.
        hover(from);
        press(from);
        drag(to);
        release(to);
    }
    // Paints the whole host into a recorder that keeps the drawing calls, so tests can compare
    // exact geometry instead of pixels.
    std::unique_ptr<RecordingPaintDevice> record() {
        auto device = std::make_unique<RecordingPaintDevice>(host.size());
        QPainter painter(device.get());
        host.render(&painter);
        // The painter has to finish before the device is handed out, since it must not stay active
        // on a device that the caller may destroy.
        painter.end();
        return device;
    }
    std::shared_ptr<BokehData> bokeh() const { return project->bokeh(); }

    // Declared before the host, so the bench's reference to the project is released after the host
    // is destroyed.
    std::shared_ptr<ProjectData> project;
    ImageWidget host;
    BokehPlugin* plugin = new BokehPlugin;
};

const QPoint centre(210, 170);

// Compares the stored strings and not their numbers, because the count of decimals matters: "0.5"
// and "0.500" are different texts.
QStringList textsOf(const Position2DData& point) { return {point.x(), point.y()}; }

void expectLocation(const Location& actual, const Location& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
}

} // namespace

TEST(BokehPluginTest, ConversionsAndTheirBounds) {
    FocusBench bench;
    BokehPlugin& plugin = *bench.plugin;
    // One row per position in its three forms. For (1, 1) the location is 0.5 x 8 = 4 and 0.5 x 6
    // = 3 inches, and at 40 pixels to the inch the point is 210 + 160 = 370 and 170 + 120 = 290.
    const struct {
        QPointF normalized;
        Location location;
        QPoint point;
    } cases[] = {
        {{0.5, 0.5}, {0, 0}, {210, 170}},
        {{1.0, 1.0}, {4, 3}, {370, 290}},
        // (-4 / 10 + 0.5) x 400 is a hair below 40 and truncates to 39.
        {{0.0, 0.25}, {-4, -1.5}, {49, 110}},
        // Beyond the content into the margins, and stopped at the page edge.
        {{1.125, 0.0}, {5, -3}, {410, 50}},
        {{3.0, -2.0}, {5, -4}, {410, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normalized.x() << "," << c.normalized.y());
        const Location location = plugin.normalizedToLocation(c.normalized);
        expectLocation(location, c.location);
        EXPECT_EQ(plugin.locationToPoint(location), c.point);
    }
    // The page corner lies outside 0 to 1, since normalizing divides by the print without margins:
    // -5 / 8 + 0.5 = -0.125. The expected values pass through float because the result has float
    // precision.
    const QPointF margin = plugin.locationToNormalized({-5, -4});
    EXPECT_DOUBLE_EQ(margin.x(), static_cast<double>(-0.125f));
    EXPECT_DOUBLE_EQ(margin.y(), static_cast<double>(static_cast<float>(-4.0 / 6 + 0.5)));
    // The print size includes the margins, unlike the base of the normalized values.
    EXPECT_EQ(plugin.getPrintSize(), QSizeF(10, 8));
    EXPECT_DOUBLE_EQ(BokehPlugin::distance({0, 0}, {3, 4}), 5.0);

    // A print without size maps everything to the centre.
    bench.project->print()->setWidth("");
    emit bench.project->print()->dataChanged();
    // The height is still 6 here, yet both axes fall back: one missing dimension makes the whole
    // size unusable, and nothing may be divided by zero.
    EXPECT_EQ(plugin.locationToNormalized({3, 2}), QPointF(0.5, 0.5));
    expectLocation(plugin.normalizedToLocation({0.9, 0.1}), {0, 0});
    EXPECT_EQ(plugin.locationToPoint({0, 0}), centre);
    // Painting has to get through a print without size as well; no particular output is expected.
    bench.record();
}

TEST(BokehPluginTest, BlurFollowsThePointerHeightOverTheVisibleArea) {
    FocusBench bench;
    // The value is (340 - y) / 340, held within 0 and 1: y = 85 gives 255 / 340 = 0.75. The base
    // is the host's height of 340, not the picture's 320.
    const struct {
        int y;
        double blur;
    } cases[] = {{0, 1.0}, {-50, 1.0}, {85, 0.75}, {170, 0.5}, {339, 1.0 / 340}, {340, 0.0}, {500, 0.0}};
    for (const auto& c : cases) {
        QMouseEvent event(QEvent::MouseMove, QPointF(5, c.y), bench.host.mapToGlobal(QPointF(5, c.y)),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        EXPECT_NEAR(bench.plugin->getBlurControllerValue(&event), c.blur, 1e-12) << c.y;
    }
    // A drag in the strip takes the value on release; the stored text has three decimals.
    QSignalSpy changed(bench.plugin, &BokehPlugin::focusParametersChanged);
    // Starts inside the strip, so the press grabs the blur and not the cross. The signal's
    // arguments are the point and then the blur.
    bench.dragFrom({10, 300}, {10, 85});
    EXPECT_EQ(bench.bokeh()->blurAmount(), "0.750");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FLOAT_EQ(changed.at(0).at(1).toFloat(), 0.75f);
    // A release above the host still counts and is held at the top value.
    bench.dragFrom({10, 100}, {10, -40});
    EXPECT_EQ(bench.bokeh()->blurAmount(), "1.000");
}

TEST(BokehPluginTest, TheStripIsTwentyOnePixelsAndTheCrossGrabsWithinSixtyFour) {
    // Pairs on both sides of each limit: x = 20 is the last column of the strip, and a cross
    // distance of 64 is already too far. The last two rows separate the hover from the press.
    const struct {
        QPoint hover;
        QPoint press;
        BokehPlugin::InteractionState state;
    } cases[] = {
        {{20, 100}, {20, 100}, BokehPlugin::BLUR},
        {{21, 100}, {21, 100}, BokehPlugin::IDLE},
        {centre + QPoint(63, 0), centre + QPoint(63, 0), BokehPlugin::MOVE},
        {centre + QPoint(64, 0), centre + QPoint(64, 0), BokehPlugin::IDLE},
        // The grab is measured from the last hover, not from the press.
        {centre, {300, 30}, BokehPlugin::MOVE},
        {{300, 30}, centre, BokehPlugin::IDLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hover.x() << "," << c.hover.y() << " / " << c.press.x());
        FocusBench bench;
        bench.hover(c.hover);
        // Read between hover and press, because the highlight belongs to the hover alone.
        const bool highlighted = bench.plugin->isNearCross();
        bench.press(c.press);
        EXPECT_EQ(bench.plugin->state(), c.state);
        const bool dragging = c.state != BokehPlugin::IDLE;
        // A grab takes the drag away from the host's panning and hides the pointer; a press that
        // grabs nothing must leave both as they were. The release has to restore them, or the host
        // would stay locked.
        EXPECT_EQ(bench.host.panningAllowed, !dragging);
        EXPECT_EQ(bench.host.cursor().shape(), dragging ? Qt::BlankCursor : Qt::ArrowCursor);
        if (c.state == BokehPlugin::MOVE && c.hover == c.press) {
            EXPECT_TRUE(highlighted);
        }
        bench.release(c.press);
        EXPECT_EQ(bench.plugin->state(), BokehPlugin::IDLE);
        EXPECT_TRUE(bench.host.panningAllowed);
        EXPECT_EQ(bench.host.cursor().shape(), Qt::ArrowCursor);
    }
}

TEST(BokehPluginTest, DraggingTheCrossFollowsThePointerAndStopsAtThePageEdge) {
    FocusBench bench;
    QSignalSpy changed(bench.plugin, &BokehPlugin::focusParametersChanged);
    QSignalSpy saved(bench.bokeh().get(), &BokehData::saveRequest);
    bench.hover(centre);
    bench.press(centre);
    bench.drag(centre + QPoint(40, 20));
    // Nothing is written while dragging.
    EXPECT_TRUE(saved.isEmpty());
    // 40 and 20 pixels at 40 to the inch are 1 and 0.5 inches. The overlay shows the move at once
    // although the stored texts wait for the release.
    expectLocation(bench.plugin->crossLocation(), {1, 0.5});
    bench.release(centre + QPoint(40, 20));
    EXPECT_EQ(textsOf(bench.bokeh()->focusPoint()), (QStringList{"0.625", "0.583"}));
    ASSERT_EQ(changed.size(), 1);
    // The signal carries the point in float precision, about 0.58333, while the stored text is cut
    // to "0.583".
    EXPECT_EQ(changed.at(0).at(0).toPointF(), QPointF(0.625f, static_cast<float>(0.5 / 6 + 0.5)));

    const QPoint cross = bench.plugin->locationToPoint(bench.plugin->crossLocation());
    bench.dragFrom(cross, cross + QPoint(-1000, 1000));
    // The pull far beyond the page stops at its lower left corner, 5 and 4 inches from the centre.
    // Stored, that is -5 / 8 + 0.5 = -0.125 and 4 / 6 + 0.5 = 1.167, so texts outside 0 to 1 are
    // valid.
    expectLocation(bench.plugin->crossLocation(), {-5, 4});
    EXPECT_EQ(textsOf(bench.bokeh()->focusPoint()), (QStringList{"-0.125", "1.167"}));
}

TEST(BokehPluginTest, ReleaseWritesThreeDecimalTextsOnceAndClearsRefocusedImages) {
    FocusBench bench;
    bench.bokeh()->setBlurAmount("0.12345");
    bench.plugin->setModel(bench.project);
    EXPECT_FLOAT_EQ(bench.plugin->blurAmount(), 0.12345f);
    // The spies are set up after the preparation, so they count just what the clicks cause.
    QSignalSpy blurChanged(bench.bokeh().get(), &BokehData::blurAmountChanged);
    QSignalSpy pointChanged(bench.bokeh().get(), &BokehData::focusPointChanged);
    QSignalSpy changed(bench.plugin, &BokehPlugin::focusParametersChanged);

    // A click on the cross commits without a move.
    bench.hover(centre);
    bench.press(centre);
    bench.release(centre);
    EXPECT_EQ(bench.bokeh()->blurAmount(), "0.123");
    // The click moved nothing, but the stored "0.5" becomes "0.500". That change of text is enough
    // to count as a commit.
    EXPECT_EQ(textsOf(bench.bokeh()->focusPoint()), (QStringList{"0.500", "0.500"}));
    EXPECT_EQ(blurChanged.size(), 1);
    EXPECT_EQ(pointChanged.size(), 1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toPointF(), QPointF(0.5, 0.5));
    // The blur is announced as rounded for storage, 0.123 and no longer 0.12345.
    EXPECT_EQ(changed.at(0).at(1).toFloat(), 0.123f);
    for (const auto& file : *bench.project->print()->image()->files()) {
        EXPECT_FALSE(file->isBokehImageGenerated());
        // Without a generated refocused image, the file hands out its original one instead.
        EXPECT_EQ(file->refocusedImage(), file->image());
    }

    // The same click again changes no stored text: nothing is written or announced.
    bench.press(centre);
    bench.release(centre);
    EXPECT_EQ(blurChanged.size(), 1);
    EXPECT_EQ(pointChanged.size(), 1);
    EXPECT_EQ(changed.size(), 1);
    QPointF point;
    // A value the getter cannot return, so the check below proves that it was written.
    float blur = -1;
    bench.plugin->getCurrentFocusParameters(point, blur);
    EXPECT_EQ(point, QPointF(0.5, 0.5));
    EXPECT_EQ(blur, 0.123f);
}

// A release clears the refocused images and announces only when it changes the stored point or
// blur text: a second click on the cross, or a drag that ends where it started, keeps a long
// precompute's results.
TEST(BokehPluginTest, AReleaseThatChangesNoStoredTextKeepsTheRefocusedImages) {
    using Gesture = std::function<void(FocusBench&)>;
    const QPoint right = centre + QPoint(40, 0);
    const Gesture clickCross = [](FocusBench& b) {
        b.dragFrom(b.plugin->locationToPoint(b.plugin->crossLocation()),
                   b.plugin->locationToPoint(b.plugin->crossLocation()));
    };
    const Gesture crossRight = [](FocusBench& b) {
        const QPoint cross = b.plugin->locationToPoint(b.plugin->crossLocation());
        b.dragFrom(cross, cross + QPoint(40, 0));
    };
    // Passes through another position and ends on the starting pixel: the decision is made by
    // comparing texts at the release, not by whether the pointer moved.
    const Gesture thereAndBack = [right](FocusBench& b) {
        b.hover(centre);
        b.press(centre);
        b.drag(right);
        b.drag(centre);
        b.release(centre);
    };
    // A click at height y in the strip. 200 stores 140 / 340 = "0.412" and 100 stores 240 / 340 =
    // "0.706".
    const auto ruler = [](int y) {
        return Gesture([y](FocusBench& b) { b.dragFrom(QPoint(5, y), QPoint(5, y)); });
    };
    // The first gesture brings the default texts into their three-decimal form, so that only a
    // real change by the second one counts. Dragging the cross right twice goes from "0.625" to
    // "0.750" and commits.
    const struct {
        const char* name;
        Gesture first;
        Gesture second;
        bool commits;
    } cases[] = {
        {"the cross clicked twice", clickCross, clickCross, false},
        {"the cross dragged there and back", clickCross, thereAndBack, false},
        {"the cross dragged, then clicked", crossRight, clickCross, false},
        {"the cross dragged twice", crossRight, crossRight, true},
        {"the ruler clicked twice at one height", ruler(200), ruler(200), false},
        {"the ruler clicked at another height", ruler(200), ruler(100), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FocusBench bench;
        c.first(bench);
        const QString blur = bench.bokeh()->blurAmount();
        const QStringList point = textsOf(bench.bokeh()->focusPoint());
        // The first gesture cleared the refocused images, so they are put back to see what the
        // second one does to them.
        for (const auto& file : *bench.project->print()->image()->files()) {
            file->setBokehImage("refocused");
            file->setBokehImageGenerated(true);
        }
        QSignalSpy changed(bench.plugin, &BokehPlugin::focusParametersChanged);
        c.second(bench);
        EXPECT_EQ(changed.size(), c.commits ? 1 : 0);
        EXPECT_EQ(bench.bokeh()->blurAmount() != blur || textsOf(bench.bokeh()->focusPoint()) != point,
                  c.commits);
        for (const auto& file : *bench.project->print()->image()->files()) {
            EXPECT_EQ(file->isBokehImageGenerated(), !c.commits);
            EXPECT_EQ(file->refocusedImage() == "refocused", !c.commits);
        }
        EXPECT_EQ(bench.plugin->state(), BokehPlugin::IDLE);
    }
}

TEST(BokehPluginTest, StoredTextsThatAreNoFiniteNumbersFallBack) {
    // Finite values beyond the range are clamped: "3" and "-2" end at the page corner (5, -4).
    // Others fall back to blur 0 or to the centre, and one bad coordinate discards both. "1e300"
    // is finite as a double but too large for a float, so it counts as unusable.
    const struct {
        const char* blur;
        const char* x;
        const char* y;
        float expectedBlur;
        Location expectedCross;
    } cases[] = {
        {"0.25", "0.75", "0.25", 0.25f, {2, -1.5}}, {"nan", "nan", "0.2", 0.0f, {0, 0}},
        {"inf", "inf", "inf", 0.0f, {0, 0}},        {"-inf", "0.75", "-nan", 0.0f, {0, 0}},
        {"abc", "", "0.25", 0.0f, {0, 0}},          {"1.5", "3", "-2", 1.0f, {5, -4}},
        {"0.5", "1e300", "0.5", 0.5f, {0, 0}},      {"-0.2", "0.5", "0.5", 0.0f, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blur << " " << c.x << " " << c.y);
        FocusBench bench;
        bench.bokeh()->setBlurAmount(c.blur);
        bench.bokeh()->setFocusPoint(Position2DData(c.x, c.y));
        // Setting the model loads the texts afresh, and it is here that unusable ones fall back to
        // the defaults.
        bench.plugin->setModel(bench.project);
        EXPECT_EQ(bench.plugin->blurAmount(), c.expectedBlur);
        expectLocation(bench.plugin->crossLocation(), c.expectedCross);
        const auto device = bench.record();
        // The overlay must still be drawn with the fallback values.
        EXPECT_FALSE(device->ofKind(Kind::Line).isEmpty());
    }
    // On a change signal an unusable text is ignored: the overlay keeps what it shows.
    FocusBench bench;
    bench.bokeh()->setFocusPoint(Position2DData("0.75", "0.25"));
    bench.bokeh()->setBlurAmount("0.5");
    // The second coordinate is usable, but the pair is taken or dropped as a whole, so the cross
    // stays at (2, -1.5).
    bench.bokeh()->setFocusPoint(Position2DData("nan", "0.1"));
    bench.bokeh()->setBlurAmount("inf");
    expectLocation(bench.plugin->crossLocation(), {2, -1.5});
    EXPECT_EQ(bench.plugin->blurAmount(), 0.5f);
    // Out of range is not the same as unusable: a finite 3 is accepted and clamped to 1.
    bench.bokeh()->setBlurAmount("3");
    EXPECT_EQ(bench.plugin->blurAmount(), 1.0f);
}

TEST(BokehPluginTest, WithoutProjectOrPictureNothingHappens) {
    for (const bool withProject : {false, true}) {
        SCOPED_TRACE(withProject ? "no picture" : "no project");
        FocusBench bench(withProject, withProject ? QSize() : QSize(400, 320));
        // A shape the overlay does not set itself, so any meddling with the cursor would show at
        // the end.
        bench.host.setCursor(Qt::CrossCursor);
        QSignalSpy changed(bench.plugin, &BokehPlugin::focusParametersChanged);
        const std::unique_ptr<RecordingPaintDevice> device = bench.record();
        EXPECT_TRUE(device->ofKind(Kind::Line).isEmpty());
        EXPECT_TRUE(device->ofKind(Kind::Ellipse).isEmpty());
        // One position on the cross and one in the strip, so neither kind of grab may start.
        for (const QPoint at : {centre, QPoint(10, 100)}) {
            bench.hover(at);
            bench.press(at);
            bench.drag(at + QPoint(30, 30));
            EXPECT_EQ(bench.plugin->state(), BokehPlugin::IDLE);
            EXPECT_TRUE(bench.host.panningAllowed);
            bench.release(at + QPoint(30, 30));
        }
        EXPECT_EQ(bench.host.cursor().shape(), Qt::CrossCursor);
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_EQ(textsOf(bench.bokeh()->focusPoint()), (QStringList{"0.5", "0.5"}));
    }
    // A plugin with neither host nor model still has to answer with defaults: the centre, no blur
    // and an empty size.
    BokehPlugin unbound;
    QPointF point;
    float blur = -1;
    unbound.getCurrentFocusParameters(point, blur);
    EXPECT_EQ(point, QPointF(0.5, 0.5));
    EXPECT_EQ(blur, 0.0f);
    EXPECT_EQ(unbound.getPrintSize(), QSizeF(0, 0));
}

TEST(BokehPluginTest, AChangedPrintKeepsTheCrossOffsetInsideTheNewPage) {
    FocusBench bench;
    bench.bokeh()->setFocusPoint(Position2DData("0.75", "0.25"));
    expectLocation(bench.plugin->crossLocation(), {2, -1.5});
    const auto print = bench.project->print();
    // The cross keeps its offset in inches. Reading the stored 0.75 again would put it at 0.25 x
    // 18 = 4.5 inches instead of 2.
    print->setWidth("18");
    emit print->dataChanged();
    expectLocation(bench.plugin->crossLocation(), {2, -1.5});
    print->setWidth("1");
    emit print->dataChanged();
    // The page is now 1 + 2 x 1 = 3 inches wide, so the offset of 2 is clamped to 1.5.
    expectLocation(bench.plugin->crossLocation(), {1.5, -1.5});
    // Fitting the cross to a new page is a matter of display; the stored point changes on a
    // release, not here.
    EXPECT_EQ(textsOf(bench.bokeh()->focusPoint()), (QStringList{"0.75", "0.25"}));
}

TEST(BokehPluginTest, PagePixelsAreDeviceIndependent) {
    FocusBench bench(true, QSize(400, 320), 2.0);
    EXPECT_EQ(bench.plugin->locationToPoint({0, 0}), centre);
    EXPECT_EQ(bench.plugin->locationToPoint({5, 4}), QPoint(410, 330));
    // 40 logical pixels are still one inch. Counting the pixmap's real pixels would make it half
    // an inch.
    bench.dragFrom(centre, centre + QPoint(40, 0));
    expectLocation(bench.plugin->crossLocation(), {1, 0});
}

TEST(BokehPluginTest, PaintsCrossRulerAndHandleOverTheVisibleArea) {
    FocusBench bench;
    bench.bokeh()->setBlurAmount("0.25");
    // About 14 pixels from the cross, well within the grab distance, so the ring is drawn.
    bench.hover(centre + QPoint(10, 10));
    const auto device = bench.record();
    // The selection ring while hovering the cross, the cross's two circles.
    const QList<RecordedPrimitive> ellipses = device->ofKind(Kind::Ellipse);
    ASSERT_GE(ellipses.size(), 4);
    // The ring is drawn first and has a radius of 64 around (210, 170), the same as the grab
    // distance.
    EXPECT_EQ(ellipses[0].rect, QRectF(146, 106, 128, 128));
    const QStringList texts = device->texts();
    for (const char* label : {"0", "25", "50", "75", "100", "Blur", "25"})
        EXPECT_TRUE(texts.contains(label)) << label;
    // The strip along the left edge of the visible area, its handle at a quarter from the bottom.
    bool stripFound = false;
    for (const RecordedPrimitive& rect : device->ofKind(Kind::Rect))
        stripFound = stripFound || rect.rect == QRectF(0, 0, 21, 340);
    EXPECT_TRUE(stripFound);
    bool handleFound = false;
    for (const RecordedPrimitive& line : device->ofKind(Kind::Line))
        handleFound = handleFound || line.line == QLineF(2, 255, 20, 255);
    EXPECT_TRUE(handleFound);
}

TEST(BokehPluginTest, APartialRepaintMovesNeitherTheRulerNorItsStrip) {
    FocusBench bench;
    // A repaint of the lower right part only, as when a menu closes over the preview.
    auto device = std::make_unique<RecordingPaintDevice>(bench.host.size());
    QPainter painter(device.get());
    const QRect piece(200, 100, 220, 240);
    // The piece starts at x = 200, well clear of the strip, yet the strip must be drawn with the
    // same geometry as in a full repaint.
    bench.host.render(&painter, piece.topLeft(), QRegion(piece));
    painter.end();
    bool stripFound = false;
    for (const RecordedPrimitive& rect : device->ofKind(Kind::Rect))
        stripFound = stripFound || rect.rect == QRectF(0, 0, 21, 340);
    EXPECT_TRUE(stripFound);
    // The click after the partial repaint checks that its area was not kept as the ruler's height:
    // 170 / 340 is 0.5, while the piece's height of 240 would give 0.708.
    bench.dragFrom({20, 170}, {20, 170});
    EXPECT_EQ(bench.bokeh()->blurAmount(), "0.500");
}

TEST(BokehPluginTest, ActionsValidityAndControls) {
    FocusBench bench;
    const QList<QAction*> actions = bench.plugin->getActions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_FALSE(actions[0]->isVisible());
    QAction* controls = actions[1];
    EXPECT_EQ(controls->objectName(), "focusToolControlsAction");
    EXPECT_EQ(controls->text(), "Controls");
    EXPECT_EQ(controls->toolTip(), "Adjust focus point and blur amount");
    EXPECT_TRUE(controls->isCheckable());
    EXPECT_FALSE(controls->isVisible());
    EXPECT_EQ(controls->parent(), bench.plugin);

    QSignalSpy toggled(bench.plugin, &BokehPlugin::controlsToggled);
    // The action is already unchecked, so this emits nothing and just two of the three calls are
    // counted.
    controls->setChecked(false);
    controls->setChecked(true);
    controls->setChecked(false);
    ASSERT_EQ(toggled.size(), 2);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    // Unchecking the controls also disables the plugin that the bench had enabled, which is why it
    // is enabled again further down.
    EXPECT_FALSE(bench.plugin->isEnabled());

    QObject* object = bench.plugin;
    // Asks by name through the meta-object system, which finds the interface only if the class
    // declares it there; a plain C++ cast would not test that.
    EXPECT_NE(object->qt_metacast("Observer<ProjectData>"), nullptr);
    EXPECT_EQ(qobject_cast<ImageWidgetPlugin*>(object), bench.plugin);

    // Without a project the host shows the requirements instead.
    bench.plugin->setEnabled(true);
    // Taking the model away is allowed and makes the plugin invalid without disabling it.
    bench.plugin->setModel(nullptr);
    EXPECT_FALSE(bench.plugin->isValid());
    const ErrorReport errors = bench.plugin->getErrors();
    EXPECT_EQ(errors.title, "Focus Tool requirements");
    EXPECT_EQ(errors.messages, QList<QString>{"No project loaded"});
    const auto device = bench.record();
    EXPECT_TRUE(device->texts().contains("Focus Tool requirements"));
    EXPECT_TRUE(device->texts().contains("No project loaded"));
}
