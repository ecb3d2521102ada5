/*
 * Renders ImageWidget into a recording device and checks the recorded primitives instead of
 * pixels. The record helpers paint a region, and errorBoxes finds the message boxes among the
 * recorded rectangles by their fill and pen. Fake plugins append their calls to a shared string
 * log, so the order of painting, pressing and wheeling is compared as a list. A fake filter turned
 * invalid brings up the message box without a plugin, which lets its text, size and position be
 * checked alone.
 */
#include "fakefilter.h"
#include "fakeplugin.h"
#include "support/recordingpaintdevice.h"

#include "tessaloom/gui/views/imagewidget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using Kind = RecordedPrimitive::Kind;

// Paints the widget's region into a recording device, in widget coordinates.
std::unique_ptr<RecordingPaintDevice> record(ImageWidget& widget, const QRect& region) {
    auto device = std::make_unique<RecordingPaintDevice>(widget.size());
    QPainter painter(device.get());
    // render puts the region's top left corner at the target offset, so passing that same corner
    // keeps the recorded coordinates equal to the widget's own.
    widget.render(&painter, region.topLeft(), QRegion(region));
    painter.end();
    return device;
}

std::unique_ptr<RecordingPaintDevice> record(ImageWidget& widget) { return record(widget, widget.rect()); }

// The error box: the white fill at alpha 200, whose outline follows it.
QList<QRect> errorBoxes(const RecordingPaintDevice& device) {
    QList<QRect> boxes;
    for (const RecordedPrimitive& primitive : device.ofKind(Kind::Rect)) {
        // The outline is a second primitive on the same rectangle, with a pen but no brush; asking
        // for the fill colour and no pen counts each box once.
        if (primitive.brush.color() == QColor(255, 255, 255, 200) && primitive.pen.style() == Qt::NoPen)
            boxes.append(primitive.rect.toRect());
    }
    return boxes;
}

// State of the middle tool B and the painting it leads to. A and C stay enabled in each case, so a
// difference in the log comes from B.
struct PluginCase {
    const char* name;
    bool bEnabled;
    bool bValid;
    QStringList expectedLog;
    int expectedBoxes;
};

class ImageWidgetPluginTest : public ::testing::TestWithParam<PluginCase> {};

} // namespace

TEST_P(ImageWidgetPluginTest, PaintsToolsInOrderUntilAnInvalidOne) {
    const PluginCase& c = GetParam();
    QStringList log;
    ImageWidget widget;
    widget.resize(300, 200);
    // The widget becomes the parent of the plugins, as the test checks below, and a QObject
    // deletes its children, so they are not deleted here. The log is declared before the widget
    // and so outlives the plugins that write to it.
    auto* a = new FakePlugin("A", &log);
    auto* b = new FakePlugin("B", &log);
    auto* cTool = new FakePlugin("C", &log);
    for (FakePlugin* plugin : {a, b, cTool}) {
        widget.addPlugin(plugin);
        plugin->setEnabled(true);
    }
    b->setEnabled(c.bEnabled);
    b->valid = c.bValid;
    EXPECT_EQ(widget.getPlugins(), (QList<ImageWidgetPlugin*>{a, b, cTool}));
    EXPECT_EQ(a->parent(), &widget);
    EXPECT_EQ(a->host(), &widget);

    const auto device = record(widget);
    EXPECT_EQ(log, c.expectedLog);
    EXPECT_EQ(errorBoxes(*device).size(), c.expectedBoxes);
    // B's own text is looked for only where a box is expected, which ties the box to the tool that
    // failed.
    if (c.expectedBoxes) {
        EXPECT_TRUE(device->texts().contains("B requirements"));
    }

    // Input reaches the same tools: enabled and valid ones, in order.
    log.clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // Painting ends at an enabled but invalid tool, while a press passes over it: MiddleInvalid
    // paints A alone, yet the press reaches A and C.
    QStringList presses{"A.press"};
    if (c.bEnabled && c.bValid)
        presses.append("B.press");
    presses.append("C.press");
    EXPECT_EQ(log, presses);
}

// Validity counts only while B is enabled: MiddleInvalid loses C.paint and shows one box, while
// MiddleDisabledAndInvalid still paints C and shows none. The names become suffixes of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageWidgetPluginTest,
    ::testing::Values(PluginCase{"AllValid", true, true, {"A.paint", "B.paint", "C.paint"}, 0},
                      PluginCase{"MiddleInvalid", true, false, {"A.paint"}, 1},
                      PluginCase{"MiddleDisabled", false, true, {"A.paint", "C.paint"}, 0},
                      PluginCase{"MiddleDisabledAndInvalid", false, false, {"A.paint", "C.paint"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageWidgetTest, InvalidFilterHidesThePixmapBehindItsMessages) {
    ImageWidget widget;
    widget.resize(300, 200);
    QPixmap pixmap(100, 50);
    pixmap.fill(Qt::blue);
    widget.setPixmap(pixmap);
    FakeFilter filter;
    widget.setFilter(&filter);
    EXPECT_EQ(widget.getFilter(), &filter);

    // With a valid filter the pixmap is painted, so its absence below is due to the filter turning
    // invalid.
    EXPECT_EQ(record(widget)->ofKind(Kind::Pixmap).size(), 1);

    // The flag changes without telling the widget; the next paint must read it afresh.
    filter.valid = false;
    const auto device = record(widget);
    EXPECT_TRUE(device->ofKind(Kind::Pixmap).isEmpty());
    ASSERT_EQ(errorBoxes(*device).size(), 1);
    EXPECT_EQ(device->texts(), (QStringList{"Filter requirements", "First line", "Second line"}));
}

TEST(ImageWidgetTest, ViewportIsTheLastPaintedRectangle) {
    ImageWidget widget;
    widget.resize(300, 200);
    // Before the first paint there is no viewport; afterwards it is the painted region and not the
    // full 300 by 200 widget.
    EXPECT_TRUE(widget.getViewport().isNull());
    record(widget, QRect(0, 50, 300, 40));
    EXPECT_EQ(widget.getViewport(), QRect(0, 50, 300, 40));
}

TEST(ImageWidgetTest, ErrorBoxIsSizedByItsTextsAndCentredInThePaintedRectangle) {
    ImageWidget widget;
    widget.resize(400, 300);
    // The title is measured in bold and the messages in the widget's normal font, so the two need
    // separate metrics.
    QFont bold = widget.font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics normalMetrics(widget.font());
    const QList<QString> messages{"Width is mandatory.", "Height is not a number."};
    const QSize text = normalMetrics.size(Qt::AlignLeft, messages.join('\n'));
    const QString wideTitle = "Requirements of the page preview";
    const QSize title = boldMetrics.size(Qt::AlignLeft, wideTitle);
    // The title must be wider than the messages, or the third case could not show that the title
    // decides the width of the box.
    ASSERT_GT(title.width(), text.width());

    struct Case {
        QString title;
        QRect region;
        QSize box;
    };
    // The box is 20 pixels larger than its content both ways. A title of blanks adds no height,
    // just like an empty one; a real title adds its height and widens the box if it is the wider
    // text.
    const Case cases[] = {
        {"", QRect(0, 0, 400, 300), QSize(text.width() + 20, text.height() + 20)},
        {"   ", QRect(0, 0, 400, 300), QSize(text.width() + 20, text.height() + 20)},
        {wideTitle, QRect(0, 0, 400, 300), QSize(title.width() + 20, title.height() + text.height() + 20)},
        {"", QRect(0, 200, 400, 60), QSize(text.width() + 20, text.height() + 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " in " + std::to_string(c.region.top()));
        FakeFilter filter;
        filter.valid = false;
        filter.title = c.title;
        filter.messages = messages;
        widget.setFilter(&filter);
        const auto device = record(widget, c.region);
        const QList<QRect> boxes = errorBoxes(*device);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].size(), c.box);
        const QRect& r = c.region;
        // QRect::right() is left + width - 1. For a region 400 wide and a box 120 wide this gives
        // (399 - 19 - 100) / 2 = 140, so the box covers 140 to 259 and leaves 140 pixels on either
        // side.
        const QPoint corner(r.left() + (r.right() - r.left() - 19 - (c.box.width() - 20)) / 2,
                            r.top() + (r.bottom() - r.top() - 19 - (c.box.height() - 20)) / 2);
        EXPECT_EQ(boxes[0].topLeft(), corner);
        EXPECT_TRUE(r.contains(boxes[0]));
        // The outline is one black pixel wide around the same rectangle.
        QList<RecordedPrimitive> outlines;
        for (const RecordedPrimitive& primitive : device->ofKind(Kind::Rect)) {
            if (primitive.brush.style() == Qt::NoBrush)
                outlines.append(primitive);
        }
        ASSERT_EQ(outlines.size(), 1);
        EXPECT_EQ(outlines[0].rect.toRect(), boxes[0]);
        EXPECT_EQ(outlines[0].pen.color(), QColor(Qt::black));
        EXPECT_EQ(outlines[0].pen.width(), 1);
        // The filter lives for one pass of the loop, so the widget has to drop its pointer before
        // the filter is destroyed.
        widget.setFilter(nullptr);
    }
}

TEST(ImageWidgetTest, WheelStopsAtTheFirstToolThatAcceptsIt) {
    QStringList log;
    ImageWidget widget;
    auto* a = new FakePlugin("A", &log);
    auto* b = new FakePlugin("B", &log);
    auto* c = new FakePlugin("C", &log);
    for (FakePlugin* plugin : {a, b, c}) {
        widget.addPlugin(plugin);
        plugin->setEnabled(true);
    }
    b->acceptsWheel = true;
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
    EXPECT_EQ(log, (QStringList{"A.wheel", "B.wheel"}));
    EXPECT_TRUE(wheel.isAccepted());

    log.clear();
    b->acceptsWheel = false;
    // A new event is needed because the first one already carries the accepted flag.
    QWheelEvent passed(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &passed);
    EXPECT_EQ(log, (QStringList{"A.wheel", "B.wheel", "C.wheel"}));
    // A wheel event that no tool takes must stay ignored, so that Qt can offer it to the parent
    // widget.
    EXPECT_FALSE(passed.isAccepted());
}
