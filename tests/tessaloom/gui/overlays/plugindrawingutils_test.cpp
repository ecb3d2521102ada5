/*
 * Checks the drawing helpers without comparing pixels: a recording paint device keeps each line,
 * text, ellipse and rectangle with the pen, brush, font and mode in force. Tests draw on a fresh
 * recorder, then compare the recorded primitives with coordinates worked out from the arguments.
 * The helpers come in a single-layer form and a two-colour form that draws a dark background pass
 * and a light foreground pass. Some tests also look at the state the painter is left in.
 */
#include "support/qtprinters.h"
#include "support/recordingpaintdevice.h"

#include "tessaloom/gui/overlays/plugindrawingutils.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Kind = RecordedPrimitive::Kind;
using Layer = PluginDrawingUtils::Layer;

// Records what a helper draws on a fresh painter.
struct Recorder {
    // The weight is set to normal explicitly, so that a bold font found later must come from the
    // helper.
    Recorder()
        : device(QSize(400, 300))
        , painter(&device) {
        QFont font = painter.font();
        font.setWeight(QFont::Normal);
        painter.setFont(font);
    }
    // Ends painting while the device still exists.
    ~Recorder() { painter.end(); }
    QList<RecordedPrimitive> texts() const { return device.ofKind(Kind::Text); }
    QList<RecordedPrimitive> lines() const { return device.ofKind(Kind::Line); }

    // Declared before the painter, which is constructed on it and must be destroyed first.
    RecordingPaintDevice device;
    QPainter painter;
};

// toPoint rounds to the nearest integer, so fractional text positions can be compared with integer
// rectangles.
QPoint topLeftOf(const RecordedPrimitive& primitive) { return primitive.rect.topLeft().toPoint(); }

} // namespace

// For a 40 x 20 label on the segment from (0, 0) to (100, 0) the middle is (50, 0) and the
// distance 20 / sqrt 2 is 14.14. With flip the centre is at y = -14.14, so the top is -24.14,
// rounded to -24; without it the top is 4.14, rounded to 4. Note that flip raises the label over
// this segment but lowers it at a single point.
TEST(PluginDrawingUtilsTest, PlaceLabelBesideTheMiddleOfTheSegment) {
    const struct {
        QPointF a;
        QPointF b;
        QSize label;
        bool flip;
        QRect expected;
    } cases[] = {
        // A point: the label's centre lies rh = 20 / sqrt 2 above it, or below it with flip.
        {{50, 50}, {50, 50}, {40, 20}, false, {30, 26, 40, 20}},
        {{50, 50}, {50, 50}, {40, 20}, true, {30, 54, 40, 20}},
        {{0, 0}, {100, 0}, {40, 20}, true, {30, -24, 40, 20}},
        {{0, 0}, {100, 0}, {40, 20}, false, {30, 4, 40, 20}},
        // Top to bottom with flip: to the right, rw = 40 / sqrt 2 from the middle.
        {{0, 0}, {0, 100}, {40, 20}, true, {8, 40, 40, 20}},
        // An empty label sits on the middle of the segment.
        {{0, 0}, {10, 0}, {0, 0}, true, {5, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x() << "," << c.a.y() << " - " << c.b.x() << "," << c.b.y()
                                        << " flip " << c.flip);
        EXPECT_EQ(PluginDrawingUtils::placeLabel(QRect(QPoint(0, 0), c.label), c.a, c.b, c.flip), c.expected);
    }
}

TEST(PluginDrawingUtilsTest, BackgroundTextIsFourJitteredCopiesOfTheForegroundOne) {
    const QRect rect(40, 50, 120, 30);
    // The single foreground text supplies the reference position, so the test needs no font
    // metrics of its own.
    Recorder foreground;
    PluginDrawingUtils::drawText(&foreground.painter, rect, "Label", Qt::white,
                                 PluginDrawingUtils::FOREGROUND);
    ASSERT_EQ(foreground.texts().size(), 1);
    const QPointF base = foreground.texts().first().rect.topLeft();

    Recorder background;
    PluginDrawingUtils::drawText(&background.painter, rect, "Label", Qt::black,
                                 PluginDrawingUtils::BACKGROUND);
    const QList<RecordedPrimitive> texts = background.texts();
    ASSERT_EQ(texts.size(), 4);
    // In drawing order: right, left, down and up by one pixel. Together the copies form a rim
    // around the foreground text.
    const QPointF offsets[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i].rect.topLeft(), base + offsets[i]) << i;
        EXPECT_EQ(texts[i].pen.color(), QColor(Qt::black));
        EXPECT_EQ(texts[i].text, "Label");
    }
}

// Both passes are told apart by pen width, since they end up in the same list of lines.
TEST(PluginDrawingUtilsTest, TwoColourFormsDrawMultiplyUnderScreenAndRestoreTheMode) {
    const std::function<void(QPainter*)> helpers[] = {
        [](QPainter* p) { PluginDrawingUtils::drawCross(p, 100, 100, "c", Qt::black, Qt::white, true); },
        [](QPainter* p) { PluginDrawingUtils::drawRulerHandle(p, 100, 100, "h", Qt::black, Qt::white); },
        [](QPainter* p) {
            PluginDrawingUtils::drawLine(p, {10, 10}, {200, 10}, "l", Qt::black, Qt::white, Qt::DashLine);
        },
    };
    // SourceOver is a painter's default, so on its own it could not tell restoring the caller's
    // mode from resetting it. The other two can.
    const QPainter::CompositionMode modes[] = {QPainter::CompositionMode_SourceOver,
                                               QPainter::CompositionMode_Xor, QPainter::CompositionMode_Plus};
    for (const auto& helper : helpers) {
        for (const QPainter::CompositionMode mode : modes) {
            Recorder recorder;
            recorder.painter.setCompositionMode(mode);
            helper(&recorder.painter);
            EXPECT_EQ(recorder.painter.compositionMode(), mode);
            // Lines of the dark pass are 4 pixels wide and multiplied, those of the light pass 2 and
            // screened.
            const QList<RecordedPrimitive> lines = recorder.lines();
            // Without this, a helper that drew no lines would pass the loop below unchecked.
            ASSERT_FALSE(lines.isEmpty());
            for (const RecordedPrimitive& line : lines) {
                if (line.pen.widthF() == PluginDrawingUtils::BACKGROUND_PEN_WIDTH) {
                    EXPECT_EQ(line.compositionMode, QPainter::CompositionMode_Multiply);
                    EXPECT_EQ(line.pen.color(), QColor(Qt::black));
                    // Holds for drawLine too, although it is called with DashLine: the dark pass
                    // stays solid beneath the dashes.
                    EXPECT_EQ(line.pen.style(), Qt::SolidLine);
                } else {
                    EXPECT_EQ(line.pen.widthF(), PluginDrawingUtils::FOREGROUND_PEN_WIDTH);
                    EXPECT_EQ(line.compositionMode, QPainter::CompositionMode_Screen);
                    EXPECT_EQ(line.pen.color(), QColor(Qt::white));
                }
            }
            // Four jittered background copies and one foreground text.
            EXPECT_EQ(recorder.texts().size(), 5);
        }
    }
}

// The font change outlives the call, so a caller that draws its own text afterwards gets bold
// unless it sets the font again. Both layers behave this way.
TEST(PluginDrawingUtilsTest, LabelledShapesLeaveABoldFontSet) {
    const std::function<void(QPainter*)> helpers[] = {
        [](QPainter* p) {
            PluginDrawingUtils::drawCross(p, 50, 50, "c", Qt::white, false, PluginDrawingUtils::FOREGROUND);
        },
        [](QPainter* p) {
            PluginDrawingUtils::drawRulerHandle(p, 50, 50, "h", Qt::white, PluginDrawingUtils::BACKGROUND);
        },
        [](QPainter* p) {
            PluginDrawingUtils::drawLine(p, {0, 0}, {9, 9}, "l", Qt::white, Qt::SolidLine,
                                         PluginDrawingUtils::FOREGROUND);
        },
    };
    for (const auto& helper : helpers) {
        Recorder recorder;
        // Confirms the starting point; otherwise a font that was bold from the start would satisfy
        // the check after the call.
        ASSERT_EQ(recorder.painter.font().weight(), QFont::Normal);
        helper(&recorder.painter);
        EXPECT_EQ(recorder.painter.font().weight(), QFont::Bold);
        for (const RecordedPrimitive& text : recorder.texts())
            EXPECT_EQ(text.font.weight(), QFont::Bold);
    }
}

TEST(PluginDrawingUtilsTest, HalfTransparentLineGetsAnOpaqueLabel) {
    Recorder recorder;
    // Alpha 128 is about half opacity. The line must keep it.
    const QColor red(255, 0, 0, 128);
    PluginDrawingUtils::drawLine(&recorder.painter, {20, 100}, {220, 100}, "12 mm", red, Qt::DashLine,
                                 PluginDrawingUtils::FOREGROUND);
    ASSERT_EQ(recorder.lines().size(), 1);
    const RecordedPrimitive line = recorder.lines().first();
    EXPECT_EQ(line.line, QLineF(20, 100, 220, 100));
    EXPECT_EQ(line.pen.color(), red);
    EXPECT_EQ(line.pen.style(), Qt::DashLine);
    EXPECT_EQ(line.pen.capStyle(), Qt::SquareCap);
    EXPECT_EQ(line.pen.joinStyle(), Qt::BevelJoin);
    ASSERT_EQ(recorder.texts().size(), 1);
    // QColor's comparison includes alpha, so this demands full opacity with the same red.
    EXPECT_EQ(recorder.texts().first().pen.color(), QColor(255, 0, 0));

    // The label lies above a left-to-right segment, centred on its middle.
    QFont bold = recorder.painter.font();
    // Taken from the painter after drawing, when its font is bold. Measuring with the earlier
    // normal font could give another width and so another left edge.
    const QSize size = QFontMetrics(bold).size(Qt::AlignLeft, "12 mm");
    const QRect expected =
        PluginDrawingUtils::placeLabel(QRect(QPoint(0, 0), size), {20, 100}, {220, 100}, true);
    EXPECT_LT(expected.bottom(), 100);
    // Just x is compared: the recorded y of a text is its baseline, not the top of its box.
    EXPECT_EQ(topLeftOf(recorder.texts().first()).x(), expected.left());
}

// Arms reach 16 pixels from the centre (100, 80), giving 84 to 116 across and 64 to 96 down. The
// outer circle has radius 9, so its box starts at (91, 71) and is 18 wide; the filled dot has
// radius 3 and a box of 6.
TEST(PluginDrawingUtilsTest, CrossAndSelectionCircleGeometry) {
    Recorder recorder;
    PluginDrawingUtils::drawCross(&recorder.painter, 100, 80, "Focus", Qt::white, true,
                                  PluginDrawingUtils::FOREGROUND);
    const QList<RecordedPrimitive> lines = recorder.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].line, QLineF(84, 80, 116, 80));
    EXPECT_EQ(lines[1].line, QLineF(100, 64, 100, 96));
    const QList<RecordedPrimitive> circles = recorder.device.ofKind(Kind::Ellipse);
    ASSERT_EQ(circles.size(), 2);
    EXPECT_EQ(circles[0].rect, QRectF(91, 71, 18, 18));
    EXPECT_EQ(circles[0].brush.style(), Qt::NoBrush);
    EXPECT_EQ(circles[1].rect, QRectF(97, 77, 6, 6));
    EXPECT_EQ(circles[1].brush.color(), QColor(Qt::white));
    // The label starts 10 pixels left of the centre, its box ending 20 pixels above it.
    QFont bold = recorder.painter.font();
    const QFontMetrics metrics(bold);
    const QSize size = metrics.size(Qt::AlignLeft, "Focus");
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_EQ(topLeftOf(recorder.texts().first()).x(), 90);
    // The box top is 80 - 20 - height, and adding the ascent gives the baseline that is recorded.
    // One pixel of tolerance absorbs rounding.
    EXPECT_NEAR(recorder.texts().first().rect.top(), 80 - 20 - size.height() + metrics.ascent(), 1.0);

    Recorder circle;
    // Radius 64 around (100, 100) gives a box from 36 to 164, the same for both rings.
    PluginDrawingUtils::drawSelectionCircle(&circle.painter, 100, 100, 64, QColor(0, 0, 0, 64), Qt::white);
    const QList<RecordedPrimitive> rings = circle.device.ofKind(Kind::Ellipse);
    ASSERT_EQ(rings.size(), 2);
    for (const RecordedPrimitive& ring : rings) {
        EXPECT_EQ(ring.rect, QRectF(36, 36, 128, 128));
        EXPECT_EQ(ring.brush.style(), Qt::NoBrush);
    }
    // The wide solid ring comes first, so the narrower dotted one is drawn on top of it.
    EXPECT_EQ(rings[0].pen.widthF(), 4.0);
    EXPECT_EQ(rings[0].pen.style(), Qt::SolidLine);
    EXPECT_EQ(rings[0].pen.color(), QColor(0, 0, 0, 64));
    EXPECT_EQ(rings[1].pen.widthF(), 2.0);
    EXPECT_EQ(rings[1].pen.style(), Qt::DotLine);
}

// Handle coordinates are offsets from (10, 50): the first stroke runs from x + 2 to x + 20, the
// last one is vertical at x + 11 and reaches 15 pixels up and down, and the label starts at x +
// 31.
TEST(PluginDrawingUtilsTest, RulerHandleAndVerticalRuler) {
    Recorder handle;
    PluginDrawingUtils::drawRulerHandle(&handle.painter, 10, 50, "Blur\n40", Qt::white,
                                        PluginDrawingUtils::FOREGROUND);
    const QList<RecordedPrimitive> strokes = handle.lines();
    ASSERT_EQ(strokes.size(), 6);
    EXPECT_EQ(strokes[0].line, QLineF(12, 50, 30, 50));
    EXPECT_EQ(strokes[5].line, QLineF(21, 35, 21, 65));
    // A line break splits the label into separately drawn texts, one per line.
    ASSERT_EQ(handle.texts().size(), 2);
    EXPECT_EQ(handle.texts()[0].text, "Blur");
    EXPECT_EQ(handle.texts()[1].text, "40");
    EXPECT_EQ(topLeftOf(handle.texts()[0]).x(), 41);

    Recorder ruler;
    const QRect area(10, 20, 200, 101);
    // Each mark pairs a y position in painter coordinates with its label. The values fall as the
    // labels rise, so the scale grows upwards.
    PluginDrawingUtils::drawVerticalRuler(&ruler.painter, area, 21, Qt::darkBlue, Qt::gray, Qt::red,
                                          {{121, "0"}, {70, "50"}, {20, "100"}});
    const QList<RecordedPrimitive> fills = ruler.device.ofKind(Kind::Rect);
    ASSERT_EQ(fills.size(), 1);
    // The fill covers the 21-pixel ruler width, not the full 200 of the area.
    EXPECT_EQ(fills.first().rect, QRectF(10, 20, 21, 101));
    EXPECT_EQ(fills.first().brush.color(), QColor(Qt::darkBlue));
    const QList<RecordedPrimitive> lines = ruler.lines();
    // One edge line along the ruler's right side, then one tick per mark, so index 2 is the mark
    // at 70.
    ASSERT_EQ(lines.size(), 4);
    // x is 10 + 21. The end is top plus height, 20 + 101 = 121, while QRect::bottom() would give
    // 120.
    EXPECT_EQ(lines[0].line, QLineF(31, 20, 31, 121));
    EXPECT_EQ(lines[0].pen.color(), QColor(Qt::gray));
    EXPECT_EQ(lines[2].line, QLineF(10, 70, 30, 70));
    EXPECT_EQ(lines[2].pen.color(), QColor(Qt::red));
    // Ticks are drawn without antialiasing, labels with it, so the hint changes during the call;
    // it is on again at the end.
    EXPECT_FALSE(lines[2].antialiased);
    const QList<RecordedPrimitive> labels = ruler.texts();
    ASSERT_EQ(labels.size(), 3);
    const QFontMetrics metrics(ruler.painter.font());
    EXPECT_EQ(labels[1].text, "50");
    // Centred in the ruler with integer division: a text 14 pixels wide would start at 10 + 7 / 2
    // = 13. The baseline lies 2 pixels above the tick at 70.
    EXPECT_EQ(labels[1].rect.topLeft(), QPointF(10 + (21 - metrics.horizontalAdvance("50")) / 2, 68));
    EXPECT_TRUE(labels[1].antialiased);
    EXPECT_TRUE(ruler.painter.testRenderHint(QPainter::Antialiasing));
}

// The rectangle carries a size and no position, the form in which placeLabel is given its label
// above. The two-line text makes the height cover both lines.
TEST(PluginDrawingUtilsTest, FindTextRectangleIsTheMeasuredSizeAtTheOrigin) {
    QFont font;
    font.setWeight(QFont::Bold);
    const QRect rect = PluginDrawingUtils::findTextRectangle("One\nTwo", font, Qt::AlignCenter);
    EXPECT_EQ(rect.topLeft(), QPoint(0, 0));
    EXPECT_EQ(rect.size(), QFontMetrics(font).size(Qt::AlignCenter, "One\nTwo"));
}
