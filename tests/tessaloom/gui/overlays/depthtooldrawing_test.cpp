/*
 * Checks what the depth tool paints: pointer input is replayed on a bench, and the recorded lines,
 * ellipses, rectangles and texts are read back. The helpers pick marks out of a recording by their
 * exact geometry, so a new size or stroke in the tool's drawing has to be followed here. With the
 * bench's usual inputs a strip row stands for (row - 160) / 32 lenses, negative behind the print
 * and positive in front of it. The first group of tests uses good inputs; the second uses too few
 * views, unusable numbers or no picture and expects finite output and a host left as it was.
 */
#include "depthbench.h"
#include "support/qtprinters.h"

#include "data/marginspositiondata.h"

#include <cmath>

namespace {

using Kind = RecordedPrimitive::Kind;
using Cross = DepthToolPlugin::Location3D;

// Ellipses of one size, as the cross helper draws them: 18 pixels for the ring, 6 for the centre dot.
QList<QPointF> ellipseCentres(const RecordingPaintDevice& device, double size) {
    // The tests ask for 128 as well, the size of the hover circle. The centres keep the order of
    // the recording, which the test on overlapping crosses depends on, and an ellipse drawn twice
    // at one place is listed twice.
    QList<QPointF> centres;
    for (const RecordedPrimitive& ellipse : device.ofKind(Kind::Ellipse)) {
        if (ellipse.rect.width() == size)
            centres.append(ellipse.rect.center());
    }
    return centres;
}

// The parallax ruler's ticks: full-width strokes of the 21-pixel strip.
QList<int> tickRows(const RecordingPaintDevice& device) {
    QList<int> rows;
    for (const RecordedPrimitive& line : device.ofKind(Kind::Line)) {
        // The handle starts at column 2 and is therefore not taken for a tick.
        if (line.line.x1() == 0 && line.line.x2() == 20 && line.line.dy() == 0)
            rows.append(static_cast<int>(line.line.y1()));
    }
    return rows;
}

// A projection divides by the gap between viewing distance and depth, which can give infinity, NaN
// or a finite but absurd coordinate. isfinite catches the first two and the 1e6 limit the third.
// The limit is put on x because a projection shifts a cross sideways and leaves its y alone.
bool allFinite(const RecordingPaintDevice& device) {
    for (const RecordedPrimitive& p : device.primitives()) {
        const bool finite = std::isfinite(p.rect.x()) && std::isfinite(p.rect.y()) &&
                            std::isfinite(p.line.x1()) && std::isfinite(p.line.y1()) &&
                            std::isfinite(p.line.x2()) && std::isfinite(p.line.y2()) &&
                            std::abs(p.line.x1()) < 1e6 && std::abs(p.rect.x()) < 1e6;
        if (!finite)
            return false;
    }
    return true;
}

// Takes the active cross to the parallax the strip gives at that row.
void depthDrag(DepthBench& bench, int row) {
    // Column 5 lies in the strip, so the press starts a depth drag. The depth comes from the row
    // of the drag and not from the press row 100: row 80 gives (80 - 160) / 32 = -2.5 lenses.
    bench.hover({5, 100});
    bench.press({5, 100});
    bench.drag({6, row});
    // The release sends the pointer back to column 5. Were that move still pending on return, it
    // could arrive after the caller's next hover and replace the position set there.
    bench.release({6, row});
    // The pointer's return to the press column arrives as a move of its own.
    QApplication::processEvents();
}

} // namespace

// One lens takes 320 / (2 * maximum) rows, 32 for a maximum of 5 and 20 for 8. The outermost whole
// lenses would fall on rows 0 and 320, the ends of the strip, and get neither tick nor label, so 8
// gives 15 ticks and not 17.
TEST(DepthToolDrawingTest, TheRulerHasATickPerWholeLensInsideTheMaximum) {
    const struct {
        int maxParallax;
        QList<int> rows;
    } cases[] = {
        // Ticks -4 ... 4 at 32, 64, ..., 288 of the 320 visible rows.
        {5, {32, 64, 96, 128, 160, 192, 224, 256, 288}},
        // Kept to the options' range: a 1 from the settings file gives the ticks of 5.
        {1, {32, 64, 96, 128, 160, 192, 224, 256, 288}},
        {8, {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxParallax);
        DepthBench bench;
        bench.tool->setMaxParallax(c.maxParallax);
        const auto device = bench.record();
        EXPECT_EQ(tickRows(*device), c.rows);
        // Read back from the tool and not taken from the case: a given 1 is kept as 5, and the
        // labels then run from -4 to 4.
        const int maximum = bench.tool->maxParallax();
        const QStringList texts = device->texts();
        for (int i = 1 - maximum; i < maximum; ++i)
            EXPECT_TRUE(texts.contains(QString::number(i))) << i;
        EXPECT_FALSE(texts.contains(QString::number(maximum)));
        EXPECT_FALSE(texts.contains(QString::number(-maximum)));
    }
}

// The handle stands at the row where the drag ended, and the label gives the same depth in
// numbers: row 300 is (300 - 160) / 32 = 4.375 lenses. A dragRow of -1 leaves the cross on the
// print, which is the middle row, 160.
TEST(DepthToolDrawingTest, TheHandleShowsTheActiveCrossParallax) {
    const struct {
        int dragRow;
        int handleRow;
        const char* label;
    } cases[] = {
        {-1, 160, "0.000 lenses"},
        {80, 80, "-2.500 lenses"},
        {300, 300, "4.375 lenses"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DepthBench bench;
        if (c.dragRow >= 0)
            depthDrag(bench, c.dragRow);
        const auto device = bench.record();
        bool handle = false;
        // At row 160 the tick for 0 lies on the same row, and only the start column tells the two
        // apart.
        for (const RecordedPrimitive& line : device->ofKind(Kind::Line))
            handle = handle || line.line == QLineF(2, c.handleRow, 20, c.handleRow);
        EXPECT_TRUE(handle);
        const QStringList texts = device->texts();
        EXPECT_TRUE(texts.contains("Parallax"));
        EXPECT_TRUE(texts.contains(c.label));
        // The strip is filled along the visible area's left edge.
        bool strip = false;
        for (const RecordedPrimitive& rect : device->ofKind(Kind::Rect))
            strip = strip || rect.rect == QRectF(0, 0, 21, 320);
        EXPECT_TRUE(strip);
    }
}

// Painting from back to front lets the nearer cross cover the farther one. Four rings belong to a
// cross, so the first and the last of the eight show the order, and column 210, midway between 110
// and 310, shows whose ring it is. On a tie the first cross is painted last and ends up on top.
TEST(DepthToolDrawingTest, TheBackCrossIsDrawnFirstAndTheFirstCrossWinsATie) {
    const struct {
        const char* name;
        int firstRow;    // strip row for the first cross; -1 leaves it on the print
        int secondWheel; // wheel delta for the second cross; 0 leaves it
        bool firstDrawnFirst;
    } cases[] = {
        {"first behind", 80, -120, true},
        {"first in front", 240, 120, false},
        {"equal depths", -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DepthBench bench;
        if (c.firstRow >= 0)
            depthDrag(bench, c.firstRow);
        if (c.secondWheel != 0) {
            bench.hover(SECOND_CROSS);
            // With Control a wheel step is half a lens, and a negative delta brings the cross
            // forward: -120 puts the second cross at 0.5 lenses while the first stands at -2.5.
            bench.wheel({0, c.secondWheel}, {}, Qt::ControlModifier);
        }
        const auto device = bench.record();
        const QList<QPointF> rings = ellipseCentres(*device, 18);
        // Ends the test on a wrong count, since first() and last() must not be called on an empty
        // list.
        ASSERT_EQ(rings.size(), 8);
        EXPECT_EQ(rings.first().x() < 210, c.firstDrawnFirst);
        EXPECT_EQ(rings.last().x() < 210, !c.firstDrawnFirst);
    }
}

TEST(DepthToolDrawingTest, RedAndCyanPartTheRightWayForEachDepth) {
    const struct {
        int row;
        bool inFront;
    } cases[] = {{300, true}, {20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        DepthBench bench;
        depthDrag(bench, c.row);
        const auto device = bench.record();
        // The dark pass at the right camera's projection is red, at the left one's cyan.
        QList<double> red;
        QList<double> cyan;
        for (const RecordedPrimitive& line : device->ofKind(Kind::Line)) {
            // A horizontal stroke of 32 pixels is an arm of a cross. The multiply mode keeps the
            // dark pass alone, and the limit of 200 leaves out the second cross near column 310,
            // so one red and one cyan stroke remain.
            const bool crossStroke = line.line.dy() == 0 && line.line.dx() == 32;
            if (!crossStroke || line.compositionMode != QPainter::CompositionMode_Multiply ||
                line.line.x1() > 200)
                continue;
            const QColor colour = line.pen.color();
            (colour == QColor(Qt::red) ? red : cyan).append(line.line.center().x());
            EXPECT_TRUE(colour == QColor(Qt::red) || colour == QColor(Qt::cyan));
        }
        ASSERT_EQ(red.size(), 1);
        ASSERT_EQ(cyan.size(), 1);
        // In front of the print the right camera sees the cross further left.
        EXPECT_EQ(red.first() < cyan.first(), c.inFront);
        const double parallax = bench.parallaxOf(0);
        // For row 20 the comparison above would also hold if the cross had never left the print
        // and both strokes coincided. This rules that out.
        EXPECT_NE(parallax, 0);
    }
}

// The circle has a radius of 64 pixels, the distance at which a cross is no longer picked, and is
// centred on the cross and not on the pointer: a hover at (115, 165) draws it around (110, 160).
TEST(DepthToolDrawingTest, TheHoverCircleShowsOnlyWhileIdleAndRightOfTheStrip) {
    DepthBench bench;
    bench.hover(FIRST_CROSS + QPoint(5, 5));
    // Two rings: a dark one under a dotted light one.
    EXPECT_EQ(ellipseCentres(*bench.record(), 128), QList<QPointF>(2, QPointF(110, 160)));
    bench.press(FIRST_CROSS + QPoint(5, 5));
    EXPECT_TRUE(ellipseCentres(*bench.record(), 128).isEmpty());
    bench.drag({40, 160});
    EXPECT_TRUE(ellipseCentres(*bench.record(), 128).isEmpty());
    bench.release({40, 160});
    const QPoint cross =
        bench.tool->locationToPoint({bench.tool->crosses()[0].x, bench.tool->crosses()[0].y});
    // Column 21 is already right of the strip and the cross is in reach from there, yet the circle
    // starts at column 22. The assertion on the closest cross shows that the column, and not the
    // distance, keeps it away.
    bench.hover({21, 160});
    ASSERT_EQ(bench.tool->findClosestCross(), 0);
    EXPECT_TRUE(ellipseCentres(*bench.record(), 128).isEmpty());
    bench.hover({22, 160});
    EXPECT_EQ(ellipseCentres(*bench.record(), 128), QList<QPointF>(2, QPointF(cross)));
    // This point is 100 pixels from the second cross and farther still from the moved first one,
    // so neither is in reach.
    bench.hover({210, 160});
    EXPECT_TRUE(ellipseCentres(*bench.record(), 128).isEmpty());
}

// On the print both projections of a cross coincide, so the four dots fall on one point. A press
// and release without a drag in between is enough to make the second cross active, and it stays
// where it was.
TEST(DepthToolDrawingTest, OnlyTheActiveCrossHasCentreDots) {
    DepthBench bench;
    EXPECT_EQ(ellipseCentres(*bench.record(), 6), QList<QPointF>(4, QPointF(110, 160)));
    bench.hover(SECOND_CROSS);
    bench.press(SECOND_CROSS);
    bench.release(SECOND_CROSS);
    EXPECT_EQ(ellipseCentres(*bench.record(), 6), QList<QPointF>(4, QPointF(310, 160)));
}

TEST(DepthToolDrawingTest, TheRulerJoinsBothPairsOfProjectionsUnderOneLabel) {
    DepthBench bench;
    // The light ring of the hover circle is dotted too, but it is recorded as an ellipse and so
    // does not count here.
    const auto dottedLines = [](const RecordingPaintDevice& device) {
        int count = 0;
        for (const RecordedPrimitive& line : device.ofKind(Kind::Line))
            count += line.pen.style() == Qt::DotLine ? 1 : 0;
        return count;
    };
    auto device = bench.record();
    EXPECT_EQ(device->texts().count("4.000 in"), 0);
    EXPECT_EQ(dottedLines(*device), 0);
    bench.tool->setEnabled(true);
    bench.tool->rulerAction()->trigger();
    device = bench.record();
    // Two lines, each label once in front and four times as its outline.
    EXPECT_EQ(device->texts().count("4.000 in"), 10);
    EXPECT_EQ(dottedLines(*device), 2);
    // Both crosses carry their depth.
    EXPECT_EQ(device->texts().count("0.000 in"), 20);
}

// A capital letter stands for an enabled view and a small one for a disabled view. A single view
// gets the message about the number of images, while two or more with fewer than two enabled get
// the one about enabled images. The title is painted in place of the crosses.
TEST(DepthToolFaultsTest, TooFewEnabledViewsShowTheRequirementsAtOnce) {
    const struct {
        const char* views;
        QList<QString> messages;
    } cases[] = {
        {"Ab", {"Minimum 2 enabled images required."}},
        {"aBc", {"Minimum 2 enabled images required."}},
        {"A", {"Minimum 2 images required."}},
        {"ab", {"Minimum 2 enabled images required."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.views);
        DepthBench::Inputs inputs;
        inputs.views = c.views;
        DepthBench bench(inputs);
        bench.tool->setLeftIndex(0);
        bench.tool->setRightIndex(1);
        EXPECT_FALSE(bench.tool->isValid());
        const ErrorReport errors = bench.tool->getErrors();
        EXPECT_EQ(errors.title, "Depth Tool requirements");
        EXPECT_EQ(errors.messages, c.messages);
        const auto device = bench.record();
        EXPECT_TRUE(device->texts().contains("Depth Tool requirements"));
        EXPECT_TRUE(device->ofKind(Kind::Ellipse).isEmpty());
        EXPECT_TRUE(allFinite(*device));
    }
    // Switching a view on and off is followed without a reset.
    DepthBench bench;
    const auto files = bench.project->print()->image()->files();
    // Switching off rows 0 and 2 leaves one view. Row 2 alone coming back is enough, so the number
    // of enabled views decides and row 0 need not be among them.
    files->item(0)->setEnabled(false);
    files->item(2)->setEnabled(false);
    EXPECT_FALSE(bench.tool->isValid());
    files->item(2)->setEnabled(true);
    EXPECT_TRUE(bench.tool->isValid());
    EXPECT_TRUE(bench.tool->getErrors().messages.isEmpty());
    EXPECT_EQ(ellipseCentres(*bench.record(), 18).size(), 8);
}

TEST(DepthToolFaultsTest, ACoarseSheetKeepsTheCrossShortOfTheViewer) {
    // About 4.9 in per lens: five lenses would pass the 20 in viewing distance.
    DepthBench::Inputs inputs;
    inputs.pitch = "20";
    DepthBench bench(inputs);
    bench.hover({5, 100});
    bench.press({5, 100});
    // Row 400 is below the 320 visible rows and counts as the end of the strip, the full maximum
    // in front.
    bench.drag({5, 400});
    EXPECT_DOUBLE_EQ(bench.tool->crosses()[0].z, 18.0);
    bench.release({5, 400});
    bench.hover(FIRST_CROSS);
    bench.wheel({0, -120}, {}, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(bench.tool->crosses()[0].z, 18.0);
    const auto device = bench.record();
    EXPECT_TRUE(allFinite(*device));
    EXPECT_TRUE(device->texts().contains("18.000 in"));
    EXPECT_EQ(ellipseCentres(*device, 18).size(), 8);
    for (const int row : {0, 2}) {
        const auto projection = bench.tool->findCrossProjection(bench.tool->crosses()[0], row);
        EXPECT_TRUE(std::isfinite(projection.x));
    }
}

// The drag is made while the inputs are still good, so that the edit meets a cross well in front
// of the print: row 310 gives 4.6875 lenses, about 2.58 in. With a viewing distance of 2 in only
// the second cross, still on the print, can be projected, which leaves its four rings.
TEST(DepthToolFaultsTest, InputsEditedPastTheCheckDrawNothingNonsensical) {
    const struct {
        const char* name;
        void (*edit)(ProjectData&);
        int rings;
    } cases[] = {
        {"no distance", [](ProjectData& p) { p.simulation()->setInterlacingDistance("abc"); }, 0},
        {"no pitch", [](ProjectData& p) { p.print()->setOpticalPitch(""); }, 0},
        {"zero angle", [](ProjectData& p) { p.simulation()->setAngleOfView("0"); }, 0},
        // The cross in front now stands behind the cameras: it alone is left out.
        {"distance below the cross", [](ProjectData& p) { p.simulation()->setInterlacingDistance("2"); }, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DepthBench bench;
        depthDrag(bench, 310);
        ASSERT_GT(bench.tool->crosses()[0].z, 2.0);
        c.edit(*bench.project);
        const auto device = bench.record();
        EXPECT_TRUE(allFinite(*device));
        EXPECT_EQ(ellipseCentres(*device, 18).size(), c.rings);
        // A whole drag in this state must also hand panning back to the host, which otherwise
        // could no longer be panned after the inputs are mended.
        bench.hover(FIRST_CROSS);
        bench.press({5, 100});
        bench.drag({5, 0});
        bench.release({5, 0});
        EXPECT_TRUE(bench.host.panningAllowed);
        EXPECT_TRUE(allFinite(*bench.record()));
    }
}

// Without a page or picture the tool has to leave the input to the host: no drag starts, and the
// wheel event is not taken. The host gets a cross cursor beforehand because the usual arrow could
// not show whether the tool had touched it.
TEST(DepthToolFaultsTest, WithoutPictureOrPageTheToolNeitherDrawsNorReacts) {
    const struct {
        const char* name;
        QSize picture;
        const char* margin;
    } cases[] = {
        {"no picture", QSize(), "0"},
        {"negative margins", QSize(400, 300), "-5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DepthBench::Inputs inputs;
        inputs.picture = c.picture;
        DepthBench bench(inputs);
        bench.project->print()->setMarginsPosition(MarginsPositionData::OUTSIDE);
        bench.project->print()->setMarginWidth(c.margin);
        bench.host.setCursor(Qt::CrossCursor);
        const auto device = bench.record();
        EXPECT_TRUE(device->ofKind(Kind::Line).isEmpty());
        EXPECT_TRUE(device->ofKind(Kind::Ellipse).isEmpty());
        // One point in the strip and one on a cross, the two kinds of place where a press would
        // normally start a drag.
        for (const QPoint at : {QPoint(5, 100), FIRST_CROSS}) {
            bench.hover(at);
            bench.press(at);
            EXPECT_EQ(bench.tool->state(), DepthToolPlugin::IDLE);
            EXPECT_TRUE(bench.host.panningAllowed);
            EXPECT_FALSE(bench.wheel({0, 120}));
            bench.release(at);
        }
        EXPECT_EQ(bench.host.cursor().shape(), Qt::CrossCursor);
    }
    // Without a project: valid, silent, inert.
    TemporarySettings settings;
    ImageWidget host;
    auto* tool = new DepthToolPlugin;
    host.addPlugin(tool);
    tool->setEnabled(true);
    EXPECT_TRUE(tool->isValid());
    EXPECT_TRUE(tool->getErrors().messages.isEmpty());
    // With no page there is no quarter width to place the crosses at, so both remain at the
    // origin.
    tool->reset();
    EXPECT_EQ(tool->crosses(), (QList<Cross>{{}, {}}));
}
