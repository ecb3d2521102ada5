/*
 * Drives the depth tool with pointer, wheel and settings changes and checks the numbers behind the
 * picture: positions, projections, parallax, interaction state and what is left on the host. A
 * hover decides which cross is meant, a press turns that into a plane drag or, on the strip, a
 * depth drag, and a release returns the tool to idle, so this order matters. The wheel works from
 * the same hover but has a state of its own, ended by a timer or by the next move. Positions are
 * in inches from the page centre, with depth growing towards a viewer at 20 in.
 */
#include "depthbench.h"
#include "support/qtprinters.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"

#include <QAction>
#include <QCursor>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>

namespace {

using Location = DepthToolPlugin::Location2D;
using Cross = DepthToolPlugin::Location3D;

// Half of the 40 degree angle of view, in radians, about 0.364. One lens of parallax then comes to
// 720 / (3600 * 0.364), about 0.55 in of depth.
const double TAN_HALF_ANGLE = std::tan(20.0 * M_PI / 180.0);
// One lens of parallax at 60 lpi and 720 ppi over 40 degrees, in inches.
const double DEPTH_PER_LENS = 720.0 / (60.0 * 60.0 * TAN_HALF_ANGLE);

// Counts the host's paint events.
struct PaintCounter final : QObject {
    // Qt drops a filter object from the widget when the object is destroyed, so the counter may go
    // out of scope before the widget does.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget; true would swallow the very painting that is
        // counted.
        return false;
    }
    int paints = 0;
};

} // namespace

// A quarter of the 8 in page puts the crosses at -2 and 2, and of 12 in at -3 and 3. The three
// points fix the mapping: 50 pixels per inch around (210, 160), with y growing downwards, so (-4,
// -3) lands at 210 - 200 and 160 - 150.
TEST(DepthToolPluginTest, ResetPutsTheCrossesAQuarterPageFromTheCentre) {
    DepthBench bench;
    DepthToolPlugin& tool = *bench.tool;
    EXPECT_EQ(tool.crosses(), (QList<Cross>{{-2, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(tool.activeCross(), 0);
    EXPECT_EQ(tool.locationToPoint({-2, 0}), FIRST_CROSS);
    EXPECT_EQ(tool.locationToPoint({2, 0}), SECOND_CROSS);
    EXPECT_EQ(tool.locationToPoint({-4, -3}), QPoint(10, 10));

    // A wider page, after the second cross became active, puts them back and the first one first.
    bench.hover(SECOND_CROSS);
    bench.press(SECOND_CROSS);
    bench.release(SECOND_CROSS);
    EXPECT_EQ(tool.activeCross(), 1);
    bench.project->print()->setWidth("12");
    emit bench.project->print()->dataChanged();
    EXPECT_EQ(tool.crosses(), (QList<Cross>{{-3, 0, 0}, {3, 0, 0}}));
    EXPECT_EQ(tool.activeCross(), 0);
}

// A camera at c sees a cross at x - (c - x) * z / (20 - z) on the print. The outer cameras stand
// 20 * 0.364 = 7.28 in either side of the centre, so for x = 1 and z = 2 the right one gives 1 -
// 6.28 * 2 / 18 = 0.30 and the left one 1 + 8.28 * 2 / 18 = 1.92. The height is passed through
// unchanged.
TEST(DepthToolPluginTest, EachCameraSeesTheCrossAlongItsLineOfSight) {
    DepthBench bench;
    const DepthToolPlugin& tool = *bench.tool;
    const double halfBase = 20.0 * TAN_HALF_ANGLE;
    const struct {
        Cross cross;
        double left;
        double right;
    } cases[] = {
        // On the print both eyes see the same point.
        {{1, 0.5, 0}, 1, 1},
        // In front of the print the right camera sees it further left, the left one further right.
        {{0, 0, 1}, halfBase / 19, -halfBase / 19},
        // Behind the print the other way round.
        {{0, 0, -1}, -halfBase / 21, halfBase / 21},
        {{1, 2, 2}, 1 - (-halfBase - 1) * 2 / 18, 1 - (halfBase - 1) * 2 / 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cross.x << "," << c.cross.z);
        const Location left = tool.findCrossProjection(c.cross, 0);
        const Location right = tool.findCrossProjection(c.cross, 2);
        EXPECT_NEAR(left.x, c.left, 1e-12);
        EXPECT_NEAR(right.x, c.right, 1e-12);
        EXPECT_EQ(left.y, c.cross.y);
        EXPECT_EQ(right.y, c.cross.y);
    }
    // A disabled view moves the cameras: with row 1 of three off, row 2 sits at the right end.
    bench.project->print()->image()->files()->item(1)->setEnabled(false);
    EXPECT_NEAR(tool.findCrossProjection({0, 0, 1}, 2).x, -(1.5 - 0.5) * 2 * halfBase / 19, 1e-12);
    // The view is still switched off here: the worth of a lens follows from pitch, resolution and
    // angle and not from the number of enabled views.
    EXPECT_NEAR(tool.parallaxToDepth(1), DEPTH_PER_LENS, 1e-12);
    EXPECT_NEAR(tool.depthToParallax(DEPTH_PER_LENS * 3), 3, 1e-12);
}

// Lengths are held in inches and converted for the text alone, 2.5 in giving 6.350 cm.
// Neighbouring rows name different units, so that each one changes the setting.
TEST(DepthToolPluginTest, LengthsFollowTheUnitSetting) {
    DepthBench bench;
    PaintCounter counter(&bench.host);
    const struct {
        const char* unit;
        double inches;
        const char* text;
    } cases[] = {
        {"cm", 1, "2.540 cm"},        {"inch", 1, "1.000 in"}, {"", 1, "1.000 in"},
        {"Inch", -0.25, "-0.250 in"}, {"cm", 2.5, "6.350 cm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const int before = counter.paints;
        SessionSettings::instance()->setValue(SessionProperties::Options::LENGTH_UNIT, c.unit);
        // The paint has to be done when setValue returns. The test runs no event loop in between,
        // so a repaint that was merely queued would not be counted.
        EXPECT_EQ(counter.paints, before + 1);
        EXPECT_EQ(bench.tool->formatLength(c.inches), c.text);
    }
    const int before = counter.paints;
    // No length depends on the theme, so this change must not make the tool repaint the host.
    SessionSettings::instance()->setValue(SessionProperties::Options::THEME, "Dark");
    EXPECT_EQ(counter.paints, before);
}

// Column 20 is the last one of the strip and 21 the first beyond it; a cross is in reach at 63
// pixels but no longer at 64. A press that reaches nothing leaves the first cross active and
// panning with the host.
TEST(DepthToolPluginTest, ThePressPicksTheRulerStripOrTheNearestCross) {
    const struct {
        QPoint hover;
        QPoint press;
        DepthToolPlugin::InteractionState state;
        int active;
    } cases[] = {
        {{20, 100}, {20, 100}, DepthToolPlugin::DEPTH, 0},
        {{21, 100}, {21, 100}, DepthToolPlugin::IDLE, 0},
        {{0, 319}, {0, 319}, DepthToolPlugin::DEPTH, 0},
        {SECOND_CROSS + QPoint(0, 63), SECOND_CROSS + QPoint(0, 63), DepthToolPlugin::MOVE, 1},
        {SECOND_CROSS + QPoint(64, 0), SECOND_CROSS + QPoint(64, 0), DepthToolPlugin::IDLE, 0},
        // The cross is found from the last pointer move, not from the press.
        {FIRST_CROSS, {250, 30}, DepthToolPlugin::MOVE, 0},
        // Midway between the crosses lies beyond both.
        {{210, 160}, {210, 160}, DepthToolPlugin::IDLE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hover.x() << "," << c.hover.y() << " / " << c.press.x());
        DepthBench bench;
        // Hover and press are separate for the one row where they differ: (250, 30) is about 191
        // pixels from the first cross and 143 from the second, beyond the reach of both, yet the
        // drag starts because the hover had already found the first cross.
        bench.hover(c.hover);
        bench.press(c.press);
        EXPECT_EQ(bench.tool->state(), c.state);
        EXPECT_EQ(bench.tool->activeCross(), c.active);
        const bool dragging = c.state != DepthToolPlugin::IDLE;
        EXPECT_EQ(bench.host.panningAllowed, !dragging);
        EXPECT_EQ(bench.host.cursor().shape(), dragging ? Qt::BlankCursor : Qt::ArrowCursor);
        // The release has to leave the host with its arrow and with panning on, also where no drag
        // had begun.
        bench.release(c.press);
        EXPECT_EQ(bench.tool->state(), DepthToolPlugin::IDLE);
        EXPECT_TRUE(bench.host.panningAllowed);
        EXPECT_EQ(bench.host.cursor().shape(), Qt::ArrowCursor);
    }
    // Another button only repaints.
    DepthBench bench;
    bench.hover(FIRST_CROSS);
    bench.send(QEvent::MouseButtonPress, FIRST_CROSS, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(bench.tool->state(), DepthToolPlugin::IDLE);
    EXPECT_TRUE(bench.host.panningAllowed);
}

// The 320 rows of the strip cover -5 to 5 lenses, so row 80 gives (80 - 160) / 32 = -2.5, and rows
// beyond the strip count as its ends. All cases belong to one drag: the row is taken as it is,
// with no part played by the press row 200 or by the case before.
TEST(DepthToolPluginTest, ADepthDragFollowsThePointerHeightAndReturnsThePointerToItsColumn) {
    DepthBench bench;
    const struct {
        int y;
        double parallax;
    } cases[] = {{0, -5}, {160, 0}, {320, 5}, {80, -2.5}, {-100, -5}, {900, 5}};
    bench.hover({12, 200});
    bench.press({12, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        // Column 40 lies outside the strip. Once the press has started a depth drag, only the
        // height of the pointer counts.
        bench.drag({40, c.y});
        EXPECT_NEAR(bench.parallaxOf(0), c.parallax, 1e-9);
        // The cross slides along the line from between the eyes, keeping its place as seen from there.
        const double z = bench.tool->crosses()[0].z;
        // Seen from midway between the eyes, the cross keeps its place if x shrinks with the
        // remaining distance. At 5 lenses z is about 2.75, so x becomes -2 * (1 - 2.75 / 20),
        // about -1.73, and the mean of both projections stays at -2.
        EXPECT_NEAR(bench.tool->crosses()[0].x, -2 * (1 - z / 20), 1e-9);
        const Location left = bench.tool->findCrossProjection(bench.tool->crosses()[0], 0);
        const Location right = bench.tool->findCrossProjection(bench.tool->crosses()[0], 2);
        EXPECT_NEAR((left.x + right.x) / 2, -2, 1e-9);
    }
    EXPECT_EQ(bench.tool->crosses()[1], (Cross{2, 0, 0}));
    // The pointer goes back to the press column 12 but keeps the new row 250. The release itself
    // sets no depth: row 250 would mean 2.8 lenses, and the cross is still at 5 when the plane
    // drag below checks it.
    bench.release({57, 250});
    EXPECT_EQ(QCursor::pos(), bench.host.mapToGlobal(QPoint(12, 250)));
    EXPECT_EQ(bench.host.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(bench.host.panningAllowed);

    // A plane drag follows the pointer in page inches and keeps the depth.
    bench.dragFrom(FIRST_CROSS, FIRST_CROSS + QPoint(25, -50));
    // At 50 pixels per inch the drag is 0.5 in right and 1 in up. The shift is added in full,
    // although the cross stands in front of the print.
    EXPECT_NEAR(bench.tool->crosses()[0].x, -2 * (1 - bench.tool->crosses()[0].z / 20) + 0.5, 1e-9);
    EXPECT_NEAR(bench.tool->crosses()[0].y, -1, 1e-12);
    EXPECT_NEAR(bench.parallaxOf(0), 5, 1e-9);
    // No pointer jump after a plane drag.
    EXPECT_EQ(QCursor::pos(), bench.host.mapToGlobal(QPoint(12, 250)));
}

// Only the sign of the delta counts, not its size: a pixel delta of -3 moves the cross as far as
// an angle delta of -120. A negative delta brings the cross towards the viewer.
TEST(DepthToolPluginTest, WheelStepsATenthOfALensOrHalfALensWithControl) {
    const struct {
        QPoint angle;
        QPoint pixel;
        Qt::KeyboardModifiers modifiers;
        double parallax;
    } cases[] = {
        {{0, -120}, {}, Qt::NoModifier, 0.1},
        {{0, 120}, {}, Qt::NoModifier, -0.1},
        {{0, -120}, {}, Qt::ControlModifier, 0.5},
        {{0, 120}, {}, Qt::ControlModifier, -0.5},
        // The pixel delta wins when there is one; a zero delta counts as positive.
        {{0, -120}, {0, 10}, Qt::NoModifier, -0.1},
        {{0, 120}, {0, -3}, Qt::NoModifier, 0.1},
        {{0, 0}, {}, Qt::NoModifier, -0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle.y() << " / " << c.pixel.y() << " / " << int(c.modifiers));
        DepthBench bench;
        // Ten pixels beside the cross is within reach, and the wheel makes that cross active
        // without a press.
        bench.hover(SECOND_CROSS + QPoint(10, 0));
        EXPECT_TRUE(bench.wheel(c.angle, c.pixel, c.modifiers));
        EXPECT_EQ(bench.tool->activeCross(), 1);
        EXPECT_NEAR(bench.parallaxOf(1), c.parallax, 1e-12);
        EXPECT_EQ(bench.parallaxOf(0), 0);
        EXPECT_EQ(bench.tool->state(), DepthToolPlugin::WHEEL);
        EXPECT_EQ(bench.host.cursor().shape(), Qt::BlankCursor);
    }
}

// Row 20 gives (20 - 160) / 32 = -4.375 lenses. Steps of half a lens lead from there to -4.875 and
// then to -5.375, which is cut to the maximum of -5.
TEST(DepthToolPluginTest, TheWheelStopsAtTheMaximumParallaxAndEndsAfterASecond) {
    DepthBench bench;
    // The depth strip takes the first cross to -4.375 lenses.
    bench.hover({5, 20});
    bench.press({5, 20});
    bench.drag({6, 20});
    bench.release({6, 20});
    // The pointer's return to the press column arrives as a move of its own.
    QApplication::processEvents();
    EXPECT_NEAR(bench.parallaxOf(0), -4.375, 1e-12);

    bench.hover(FIRST_CROSS);
    bench.wheel({0, 120}, {}, Qt::ControlModifier);
    EXPECT_NEAR(bench.parallaxOf(0), -4.875, 1e-9);
    const double before = bench.tool->crosses()[0].z;
    bench.wheel({0, 120}, {}, Qt::ControlModifier);
    const double limit = bench.tool->parallaxToDepth(-5);
    EXPECT_DOUBLE_EQ(limit, -5 * DEPTH_PER_LENS);
    EXPECT_EQ(bench.tool->crosses()[0].z, limit);
    // The offset is the change that took effect and not the one asked for: from -4.875 to -5 it is
    // an eighth of a lens, about 0.07 in backwards, in place of half a lens. The next step moves
    // nothing and gives 0.
    EXPECT_DOUBLE_EQ(bench.tool->depthOffset(), limit - before);
    bench.wheel({0, 120});
    EXPECT_EQ(bench.tool->crosses()[0].z, limit);
    EXPECT_EQ(bench.tool->depthOffset(), 0);

    auto* timer = bench.tool->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(bench.tool->state(), DepthToolPlugin::WHEEL);
    // Waiting runs the event loop that the timer needs, and 3 seconds leave room around its
    // interval of one second on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bench.tool->state() == DepthToolPlugin::IDLE; }, 3000));
    EXPECT_EQ(bench.host.cursor().shape(), Qt::ArrowCursor);

    // A move to a new pixel also ends the wheel mode at once.
    bench.wheel({0, 120});
    EXPECT_EQ(bench.tool->state(), DepthToolPlugin::WHEEL);
    // One pixel aside is enough to count as a move. The timer has to stop along with the wheel
    // mode, or it would fire later, in the middle of whatever the user does next.
    bench.hover(FIRST_CROSS + QPoint(1, 0));
    EXPECT_EQ(bench.tool->state(), DepthToolPlugin::IDLE);
    EXPECT_FALSE(timer->isActive());
}

// A wheel step changes the depth of the dragged cross but leaves the state at MOVE, so the release
// still ends the drag. The second step starts from the depth the first one reached and not from
// the one at the press, hence 0.5 and then 1.0.
TEST(DepthToolPluginTest, AWheelDuringADragAddsToTheDrag) {
    DepthBench bench;
    bench.hover(FIRST_CROSS);
    bench.press(FIRST_CROSS);
    bench.drag(FIRST_CROSS + QPoint(50, 0));
    bench.wheel({0, -120}, {}, Qt::ControlModifier);
    EXPECT_EQ(bench.tool->state(), DepthToolPlugin::MOVE);
    EXPECT_NEAR(bench.parallaxOf(0), 0.5, 1e-12);
    bench.wheel({0, -120}, {}, Qt::ControlModifier);
    EXPECT_NEAR(bench.parallaxOf(0), 1.0, 1e-12);
    bench.release(FIRST_CROSS + QPoint(50, 0));
    EXPECT_EQ(bench.tool->state(), DepthToolPlugin::IDLE);
}

// The hover at (160, 160) is 50 pixels from both crosses, which stand at columns 110 and 210. The
// second one is active from the drag before, so the choice comes from the order of the crosses and
// not from which was last in use; the wheel then makes the first one active.
TEST(DepthToolPluginTest, OnEqualDistancesTheFirstCrossIsPicked) {
    DepthBench bench;
    // The second cross is brought to the centre, 100 pixels right of the first.
    bench.dragFrom(SECOND_CROSS, {210, 160});
    EXPECT_EQ(bench.tool->activeCross(), 1);
    EXPECT_EQ(bench.tool->findClosestCross(), 1);
    bench.hover({160, 160});
    EXPECT_EQ(bench.tool->findClosestCross(), 0);
    bench.wheel({0, -120});
    EXPECT_EQ(bench.tool->activeCross(), 0);
    EXPECT_NEAR(bench.parallaxOf(0), 0.1, 1e-12);
}

// The real preview is used because the zoom is the work of a widget around the image widget: a
// wheel event the tool does not take has to climb up to it.
TEST(DepthToolPluginTest, AWheelFarFromTheCrossesIsLeftToThePreviewWhichZooms) {
    TemporarySettings settings;
    auto project = DepthBench::makeProject({});
    ImagePreviewWidget preview;
    auto* tool = new DepthToolPlugin;
    preview.addPlugin(tool);
    tool->setLeftIndex(0);
    tool->setRightIndex(2);
    tool->setModel(project);
    tool->setEnabled(true);
    preview.resize(500, 400);
    preview.setImage(QImage(QSize(800, 600), QImage::Format_RGB32));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    ImageWidget* host = preview.imageWidget();
    QSignalSpy zoomed(&preview, &ImagePreviewWidget::aboutToWheelZoom);

    const auto wheelAt = [&](QPoint at) {
        // The pointer move comes first, as the tool looks for a cross under the pointer when it
        // moves.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), host->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(host, &move);
        // A sent event does not travel to the parents as one from the window system does.
        QPointF local(at);
        for (QWidget* widget = host; widget; widget = widget->parentWidget()) {
            QWheelEvent wheel(local, widget->mapToGlobal(local), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // A new event counts as accepted, so it is ignored beforehand. If it is accepted
            // afterwards, the widget has really taken it.
            wheel.ignore();
            QApplication::sendEvent(widget, &wheel);
            if (wheel.isAccepted() || widget->isWindow())
                return;
            local = widget->mapToParent(local);
        }
    };
    const QList<DepthToolPlugin::Location3D> crosses = tool->crosses();
    // This point lies midway between the crosses and 2.5 in below them, about 3.2 in from either
    // one.
    wheelAt(tool->locationToPoint({0, 2.5}));
    EXPECT_EQ(zoomed.size(), 1);
    EXPECT_EQ(tool->crosses(), crosses);
    EXPECT_EQ(tool->state(), DepthToolPlugin::IDLE);
    // The point is worked out only now, because the zoom just before can change where the cross
    // lies on the widget. This time the tool takes the event, so the count of zooms stays at 1 and
    // the cross steps back a tenth of a lens.
    wheelAt(tool->locationToPoint({-2, 0}));
    EXPECT_EQ(zoomed.size(), 1);
    EXPECT_NEAR(tool->depthToParallax(tool->crosses()[0].z), -0.1, 1e-12);
}

TEST(DepthToolPluginTest, TheToggleShowsTheOtherActionsExactlyWhileOn) {
    DepthBench bench;
    DepthToolPlugin& tool = *bench.tool;
    tool.setEnabled(false);
    const QList<QAction*> actions = tool.getActions();
    ASSERT_EQ(actions, (QList<QAction*>{tool.toggleAction(), tool.resetAction(), tool.rulerAction()}));
    EXPECT_EQ(tool.toggleAction()->toolTip(), "Depth tool");
    EXPECT_EQ(tool.resetAction()->toolTip(), "Reset");
    EXPECT_EQ(tool.rulerAction()->toolTip(), "3D Ruler");
    EXPECT_TRUE(tool.toggleAction()->isCheckable());
    EXPECT_FALSE(tool.resetAction()->isCheckable());
    EXPECT_TRUE(tool.rulerAction()->isCheckable());
    for (QAction* action : actions) {
        EXPECT_EQ(action->parent(), &tool);
        EXPECT_TRUE(action->text().isEmpty());
    }
    // From the switched-off state the three triggers go on, off and on again, and leave the tool
    // on with its other actions showing for the steps below.
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        tool.toggleAction()->trigger();
        EXPECT_EQ(tool.isEnabled(), on);
        EXPECT_TRUE(tool.toggleAction()->isVisible());
        EXPECT_EQ(tool.resetAction()->isVisible(), on);
        EXPECT_EQ(tool.rulerAction()->isVisible(), on);
    }
    tool.rulerAction()->trigger();
    EXPECT_TRUE(tool.isRulerEnabled());
    bench.dragFrom(FIRST_CROSS, FIRST_CROSS + QPoint(30, 30));
    // The reset moves the crosses but does not switch the ruler off, as the check after the next
    // toggle shows.
    tool.resetAction()->trigger();
    EXPECT_EQ(tool.crosses(), (QList<Cross>{{-2, 0, 0}, {2, 0, 0}}));
    // Switching off keeps the ruler and the crosses.
    bench.dragFrom(FIRST_CROSS, FIRST_CROSS + QPoint(30, 30));
    const QList<Cross> moved = tool.crosses();
    tool.toggleAction()->trigger();
    EXPECT_TRUE(tool.isRulerEnabled());
    EXPECT_EQ(tool.crosses(), moved);

    QObject* object = &tool;
    // qt_metacast finds an interface by the identifier it was declared with, so the lookup works
    // only while the plugin lists the observer among its Q_INTERFACES. Nothing fails to compile
    // when that entry goes missing, which is why the name is checked here.
    EXPECT_NE(object->qt_metacast("Observer<ProjectData>"), nullptr);
    EXPECT_NE(object->qt_metacast("DepthToolPlugin"), nullptr);
    EXPECT_EQ(qobject_cast<ImageWidgetPlugin*>(object), &tool);
}

// Values outside 5 to 20 go to the nearer end: -3 becomes 5 and 1000 becomes 20. The scale of the
// strip divides by the maximum, so a 0 taken as given would leave the rows without a depth.
TEST(DepthToolPluginTest, TheMaximumParallaxStaysInTheOptionsRange) {
    DepthBench bench;
    const struct {
        int given;
        int kept;
    } cases[] = {{0, 5}, {-3, 5}, {1, 5}, {5, 5}, {12, 12}, {20, 20}, {21, 20}, {1000, 20}};
    for (const auto& c : cases) {
        bench.tool->setMaxParallax(c.given);
        EXPECT_EQ(bench.tool->maxParallax(), c.kept) << c.given;
    }
    // The given 0 is kept as 5, so the top row of the strip still means -5 lenses.
    bench.tool->setMaxParallax(0);
    bench.hover({5, 10});
    bench.press({5, 10});
    bench.drag({5, 0});
    EXPECT_NEAR(bench.parallaxOf(0), -5, 1e-9);
    bench.release({5, 0});
    EXPECT_FALSE(bench.record()->primitives().isEmpty());
}
