/*
 * Runs the interlacer on small canvases and compares the pixels with values worked out separately.
 * The reference suite writes view files, interlaces them through the builder with one thread and
 * with seven, and checks each canvas pixel against the reference model, which is itself checked
 * against hand-worked weights. Other tests use views computed in memory to look at strip sizes,
 * progress reports, interrupts, the memory limit and unreadable files. The last group prints flat
 * views at or near the all-or-nothing transition, where rounding could darken a column or pick the
 * wrong view.
 */
#include "interlacer/interlacer.h"

#include "interlacer/camerasarray.h"
#include "interlacer/defaultinterlacerbuilder.h"
#include "interlacer/sphericallightfield.h"

#include "canvaspixels.h"
#include "craftedpng.h"
#include "referenceoptics.h"
#include "viewfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The result is interleaved RGB, row by row, so channel ch of pixel (x, y) lies at (y * width + x)
// * 3 + ch. The comparisons below index it that way.
std::vector<std::uint16_t> pixelsOf(const Image& image) {
    std::vector<std::uint16_t> rgb(std::size_t(image.getWidth()) * image.getHeight() * 3);
    EXPECT_TRUE(image.readPixels(0, image.getHeight(), rgb.data()));
    return rgb;
}

// The squared weight is the width of a ramp centred on one half. A weight of 0.5 gives w2 = 0.25,
// so the ramp runs from 0.375 to 0.625, and t = 0.5 maps to (0.5 - 0.375) / 0.25 = 0.5.
std::function<double(double)> referenceCurve(TransitionCurve::Type type, double weight) {
    const double w2 = weight * weight;
    if (w2 == 1.0)
        return [](double t) { return t; };
    // The step needs its own branch because the ramp formula divides by w2. A t of exactly one
    // half falls to 0 here.
    if (w2 == 0.0)
        return [](double t) { return t <= 0.5 ? 0.0 : 1.0; };
    // Weights 0 and 1 have returned by now, so a smooth type is accepted for those two and
    // reported for a weight in between.
    EXPECT_EQ(type, TransitionCurve::PIECEWISE_LINEAR) << "the reference has no smooth curve";
    return [w2](double t) { return std::clamp((t - (1.0 - w2) / 2.0) / w2, 0.0, 1.0); };
}

// The table below fills this by position, so a field added or moved here shifts the meaning of its
// rows. Pitches are lenses per inch and become sizes through 1 / pitch.
struct ReferenceCase {
    const char* name;
    unsigned int canvasWidth, canvasHeight;
    double hres;
    Window<unsigned int> window;
    double opticalPitch;
    // When empty, neither the builder nor the reference gets a lens size, and both keep their own
    // default.
    std::optional<double> mechanicalPitch;
    unsigned int views, sideViews, subdivisions;
    TransitionCurve::Type curveType;
    double curveWeight;
    bool gradient;
    unsigned int viewWidth, viewHeight;
};

// Makes the test framework print the case's name in its messages in place of the raw bytes of the
// struct.
void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

class InterlacerReferenceTest : public ::testing::TestWithParam<ReferenceCase> {
protected:
    // Writes each pattern to a file for the interlacer and appends the same pattern as a function
    // for the reference, so both sides start from the same pixels without the reference reading a
    // file.
    QList<QString> writeViews(const ReferenceCase& c, std::vector<reference::View>& views) {
        QList<QString> files;
        for (unsigned int v = 0; v < c.views; ++v) {
            const viewfiles::Pattern pattern = c.gradient ? viewfiles::gradient(v) : viewfiles::solid(v);
            files << m_dir.filePath(QString("view%1.png").arg(v));
            EXPECT_TRUE(viewfiles::write(files.last(), c.viewWidth, c.viewHeight, pattern));
            // The pattern is captured by value because the function is called long after this loop
            // step has ended.
            views.push_back({c.viewWidth, c.viewHeight, [pattern](unsigned int x, unsigned int y) {
                                 return viewfiles::quanta(pattern(x, y));
                             }});
        }
        return files;
    }

    // Each call makes its own canvas and interlacer, so two runs share nothing but the view files,
    // and a difference between them comes from the thread count.
    std::vector<std::uint16_t> run(const ReferenceCase& c, const QList<QString>& files, int threads) {
        Canvas canvas(c.canvasWidth, c.canvasHeight, c.hres, c.hres);
        DefaultInterlacerBuilder::ObjectBuilder builder;
        builder.canvas = &canvas;
        builder.window = c.window;
        builder.files = files;
        builder.cellSize = 1.0 / c.opticalPitch;
        if (c.mechanicalPitch)
            builder.lensSize = 1.0 / *c.mechanicalPitch;
        builder.transitionType = c.curveType;
        builder.transitionWeight = c.curveWeight;
        builder.sideImagesToBlend = std::uint16_t(c.sideViews);
        builder.subdivisions = std::uint8_t(c.subdivisions);
        std::unique_ptr<Interlacer> interlacer = builder.build();
        interlacer->setMaxThreadCount(threads);
        EXPECT_TRUE(interlacer->interlace());
        return pixelsOf(canvas);
    }

    QTemporaryDir m_dir;
};

TEST_P(InterlacerReferenceTest, MatchesTheReferenceWithAnyThreadCount) {
    const ReferenceCase& c = GetParam();
    std::vector<reference::View> views;
    const QList<QString> files = writeViews(c, views);

    // The model takes only horizontal geometry: a weight belongs to a view and a column and is the
    // same in each row. The window's y therefore matters only when the pixels are compared.
    reference::Optics optics;
    optics.canvasWidth = c.canvasWidth;
    optics.hres = c.hres;
    optics.windowX = c.window.getX();
    optics.windowWidth = c.window.getWidth();
    optics.cellSize = 1.0 / c.opticalPitch;
    if (c.mechanicalPitch)
        optics.lensSize = 1.0 / *c.mechanicalPitch;
    optics.views = c.views;
    optics.sideViews = c.sideViews;
    optics.subdivisions = c.subdivisions;
    optics.curve = referenceCurve(c.curveType, c.curveWeight);
    const auto expected =
        reference::interlace(reference::weights(optics), views, c.window.getWidth(), c.window.getHeight());

    const std::vector<std::uint16_t> single = run(c, files, 1);
    const std::vector<std::uint16_t> many = run(c, files, 7);
    // Runs with one and seven threads must agree exactly, while the reference is allowed a small
    // rounding difference below. Splitting the work may not change even the last bit.
    EXPECT_EQ(single, many) << "the thread count changed the result";

    int mismatches = 0;
    for (unsigned int y = 0; y < c.canvasHeight; ++y) {
        for (unsigned int x = 0; x < c.canvasWidth; ++x) {
            // The loops cover the canvas, not the window, so a window reaching past the edge is
            // checked only where it overlaps. In WindowSpillingOverTheCanvas, x starts at 30 with
            // width 31 on 60 columns, and the last window column has no pixel to compare.
            const bool inside = x >= c.window.getX() && x < c.window.getX() + c.window.getWidth() &&
                                y >= c.window.getY() && y < c.window.getY() + c.window.getHeight();
            for (int ch = 0; ch < 3; ++ch) {
                const int actual = single[(std::size_t(y) * c.canvasWidth + x) * 3 + ch];
                int wanted = 0; // outside the window the canvas stays as it was
                // The expected pixels are laid out by window, so canvas coordinates are shifted
                // first. With a window at (40, 7) and 120 wide, canvas pixel (41, 8) is window
                // pixel (1, 1) and its red sample is at (120 + 1) * 3 = 363.
                if (inside)
                    wanted = expected[(std::size_t(y - c.window.getY()) * c.window.getWidth() + x -
                                       c.window.getX()) *
                                          3 +
                                      ch];
                // Two steps of the 16-bit range are allowed for rounding. The counter goes up only
                // for a real mismatch; the first five are described and the rest just counted,
                // which keeps a broken run readable.
                if (std::abs(actual - wanted) > 2 && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << ch << ": " << actual
                                  << " instead of " << wanted;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// clang-format off
const ReferenceCase referenceCases[] = {
    {"FourViewsOneColumnEach", 40, 6, 100.0, {0, 0, 40, 6}, 25.0, {}, 4, 0, 1,
     TransitionCurve::PIECEWISE_LINEAR, 1.0, false, 5, 5},
    {"ThreeViewsBlendedAcrossColumns", 45, 7, 100.0, {0, 0, 45, 7}, 20.0, {}, 3, 0, 1,
     TransitionCurve::PIECEWISE_LINEAR, 1.0, true, 20, 9},
    {"FractionalPixelsPerLens", 300, 9, 600.0, {0, 0, 300, 9}, 60.12, {}, 10, 0, 1,
     TransitionCurve::PIECEWISE_LINEAR, 1.0, true, 37, 13},
    {"SubdividedPixels", 300, 5, 600.0, {0, 0, 300, 5}, 60.12, {}, 24, 0, 2,
     TransitionCurve::PIECEWISE_LINEAR, 1.0, false, 6, 4},
    {"CopyWindowWithMechanicalPitch", 240, 30, 100.0, {40, 7, 120, 13}, 20.0, 20.05, 8, 0, 3,
     TransitionCurve::PIECEWISE_LINEAR, 1.0, true, 31, 17},
    {"SideViews", 200, 8, 150.0, {20, 1, 160, 5}, 31.0, {}, 8, 2, 1,
     TransitionCurve::PIECEWISE_LINEAR, 1.0, true, 50, 6},
    {"SideViewsWiderThanHalfThePeriod", 120, 4, 100.0, {0, 0, 120, 4}, 12.5, {}, 6, 2, 1,
     TransitionCurve::PIECEWISE_LINEAR, 1.0, false, 8, 4},
    {"LinearRamp", 150, 4, 100.0, {0, 0, 150, 4}, 16.0, {}, 5, 0, 1,
     TransitionCurve::PIECEWISE_LINEAR, 0.5, true, 25, 4},
    {"Step", 150, 4, 100.0, {0, 0, 150, 4}, 16.0, {}, 5, 0, 1, TransitionCurve::RATIONAL_BEZIER, 0.0, true, 25, 4},
    {"OneView", 50, 6, 100.0, {5, 1, 40, 4}, 30.0, {}, 1, 0, 1, TransitionCurve::PIECEWISE_LINEAR, 1.0, true, 12, 3},
    {"OneActiveViewBetweenSideViews", 60, 3, 100.0, {0, 0, 60, 3}, 30.0, {}, 5, 2, 1,
     TransitionCurve::PIECEWISE_LINEAR, 1.0, true, 12, 3},
    {"OnePixelHighWindow", 80, 3, 100.0, {0, 1, 80, 1}, 20.0, {}, 4, 0, 1, TransitionCurve::PIECEWISE_LINEAR, 1.0,
     true, 9, 5},
    {"WindowSpillingOverTheCanvas", 60, 5, 100.0, {30, 3, 31, 4}, 20.0, {}, 3, 0, 1,
     TransitionCurve::PIECEWISE_LINEAR, 1.0, true, 9, 5},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, InterlacerReferenceTest, ::testing::ValuesIn(referenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Guards the model that the suite above relies on: were it wrong in the same way as the
// interlacer, those comparisons would still pass.
TEST(InterlacerReferenceModelTest, AgreesWithTheWorkedValues) {
    // 100 ppi, 25 lpi, 4 views: one view per column, the last view leftmost.
    reference::Optics four;
    four.canvasWidth = 400;
    four.hres = 100.0;
    four.windowWidth = 400;
    four.cellSize = 0.04;
    four.views = 4;
    const auto w4 = reference::weights(four);
    // A lens covers 100 * 0.04 = 4 columns, and the canvas centre lies between columns 199 and
    // 200, so the middle lens covers 198 to 201. Column 198 shows view 3 and column 201 view 0.
    for (unsigned int col = 198; col <= 201; ++col) {
        for (unsigned int v = 0; v < 4; ++v)
            EXPECT_NEAR(w4[v][col], v == 201 - col ? 1.0 : 0.0, 1e-9) << "column " << col << " view " << v;
    }
    // 20 lpi, 3 views: columns 196..200.
    reference::Optics three = four;
    three.cellSize = 0.05;
    three.views = 3;
    const auto w3 = reference::weights(three);
    // At 5 columns a lens and 3 views, a column spans 0.6 of a view, so most columns mix two of
    // them. The shares in each row add up to 1.
    const double expected[5][3] = {{0.9, 0.1, 0}, {0.5, 0, 0.5}, {0, 0.1, 0.9}, {0, 0.7, 0.3}, {0.3, 0.7, 0}};
    for (unsigned int i = 0; i < 5; ++i) {
        for (unsigned int v = 0; v < 3; ++v)
            EXPECT_NEAR(w3[v][196 + i], expected[i][v], 1e-9) << "column " << 196 + i << " view " << v;
    }
}

// Views computed in memory: a solid colour per view.
class SolidViews : public ImageProvider {
public:
    explicit SolidViews(std::uint16_t count)
        : m_count(count) {}
    std::uint16_t getNumberOfImages() const override { return m_count; }
    // Builds a new image at each request and hands it over, so the provider keeps no pixels of its
    // own.
    std::unique_ptr<Image> getImage(std::uint16_t index) const override {
        auto image = std::make_unique<Image>(4, 4);
        // Red tells the views apart: with four views it is 0, 0.25, 0.5 and 0.75. Dividing by a
        // double keeps these fractions, which whole-number division would turn into 0.
        image->setColor(Color{index / double(m_count), 1.0, 0.5});
        return image;
    }

private:
    std::uint16_t m_count;
};

// Puts the interlacer together by hand instead of through the builder, which takes files. The
// light field and the cameras must get the same angle and distance, or they would describe
// different set-ups.
std::unique_ptr<Interlacer> solidInterlacer(Canvas& canvas, const Window<unsigned int>& window,
                                            std::uint16_t views) {
    // The window's width in inches: 20 columns at 100 ppi give 0.2.
    const double distance = window.getWidth() / canvas.getHorizontalResolution();
    return std::make_unique<Interlacer>(Interlacer::Data{
        canvas, window, std::make_unique<ImageWeightMatrix>(window.getWidth()),
        std::make_unique<SolidViews>(views),
        std::make_unique<SphericalLightField>(SphericalLightField::Data{0.1, 0.9272952180016122, distance}),
        std::make_unique<CamerasArray>(CamerasArray::Data{views, 0.9272952180016122, distance, 0})});
}

TEST(InterlacerTest, StripHeights) {
    struct Case {
        unsigned int height;
        int threads;
        unsigned int strip;
    };
    // The expected heights follow the whole quotient of rows by threads, raised to a power of two:
    // 100 / 8 gives 12 and so 16, while 10 / 8 gives 1 and stays 1. For 3000 rows on 2 threads,
    // 1500 would lead to 2048, but 1024 is expected. No rows still give 1, so the height can be
    // divided by.
    for (const Case& c : {Case{100, 8, 16}, Case{3000, 2, 1024}, Case{10, 8, 1}, Case{16, 8, 2},
                          Case{17, 1, 32}, Case{0, 4, 1}}) {
        EXPECT_EQ(Interlacer::stripHeight(c.height, c.threads), c.strip)
            << c.height << " rows, " << c.threads;
    }
}

TEST(InterlacerTest, ReportsViewsThenStrips) {
    Canvas canvas(20, 100, 100, 100);
    auto interlacer = solidInterlacer(canvas, Window<unsigned int>(0, 0, 20, 100), 4);
    auto controller = std::make_shared<StatusController>();
    QList<Status> reports;
    QObject::connect(controller.get(), &StatusController::status, [&](const Status& s) { reports << s; });
    interlacer->setStatusController(controller);
    // The seventh strip holds only the remaining 100 - 6 * 16 = 4 rows, yet counts as a full step
    // in the progress below.
    interlacer->setMaxThreadCount(8); // 16-row strips: 7 of them
    ASSERT_TRUE(interlacer->interlace());

    QStringList messages;
    QList<int> values;
    for (const Status& s : reports) {
        messages << s.getMessage();
        values << s.getValue();
        EXPECT_EQ(s.getState(), Status::Running);
        EXPECT_TRUE(s.isInterruptible());
    }
    EXPECT_EQ(messages.mid(0, 4), (QStringList{"Processing image 1 of 4", "Processing image 2 of 4",
                                               "Processing image 3 of 4", "Processing image 4 of 4"}));
    // A view is announced before it is processed, so its value counts the views already done: 0 of
    // 4, then 1 of 4, up to 75.
    EXPECT_EQ(values.mid(0, 4), (QList<int>{0, 25, 50, 75}));
    // Ends the test on a wrong count, since the next lines index the fifth report directly.
    ASSERT_EQ(reports.size(), 4 + 7);
    EXPECT_EQ(messages[4], "Processing tile 1 of 7");
    EXPECT_EQ(reports[4].getDescription(), "Tiling");
    EXPECT_EQ(reports[0].getDescription(), "Interlacing");
    // Strips count themselves in, unlike views, and the percentage is cut, not rounded: 6 of 7 is
    // 85.7 and gives 85. The last one reaches 100.
    EXPECT_EQ(values.mid(4), (QList<int>{14, 28, 42, 57, 71, 85, 100}));
}

TEST(InterlacerTest, AnInterruptBeforeTheFirstViewLeavesTheWindowBlack) {
    Canvas canvas(10, 6, 100, 100);
    canvas.setColor(Color{1, 1, 1});
    auto interlacer = solidInterlacer(canvas, Window<unsigned int>(2, 1, 6, 4), 3);
    auto controller = std::make_shared<StatusController>();
    QList<Status> reports;
    QObject::connect(controller.get(), &StatusController::status, [&](const Status& s) { reports << s; });
    // Interrupted before the interlacer even has the controller, so the request must still be in
    // force when the job starts.
    controller->interrupt();
    interlacer->setStatusController(controller);
    EXPECT_FALSE(interlacer->interlace());
    // A single report means that no view was announced before the job stopped.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].getState(), Status::Interrupted);
    EXPECT_EQ(reports[0].getMessage(), "Interrupted");
    for (unsigned int y = 0; y < 6; ++y) {
        for (unsigned int x = 0; x < 10; ++x) {
            // The window covers columns 2 to 7 and rows 1 to 4. It must have turned from white to
            // black, while the white around it shows that nothing outside was touched.
            const bool inside = x >= 2 && x < 8 && y >= 1 && y < 5;
            EXPECT_EQ(canvas.getColor(x, y), inside ? Color{} : (Color{1, 1, 1})) << x << "," << y;
        }
    }
}

TEST(InterlacerTest, AWindowBeyondTheMemoryBudgetFailsBeforeItsStripsExist) {
    // The budget is the image library's memory limit, lowered here so that a
    // small window exceeds it; a real page would exhaust the machine instead.
    Canvas canvas(4, 4, 100, 100); // sets the library up
    const auto limit = MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource);
    // The limit becomes 4,194,304 bytes, while 2000 x 1000 pixels of three 16-bit samples alone
    // need 12,000,000. The window may be far larger than the 4 x 4 canvas because only its own
    // size counts here.
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, 4 << 20);
    auto interlacer = solidInterlacer(canvas, Window<unsigned int>(0, 0, 2000, 1000), 2);
    const bool interlaced = interlacer->interlace();
    // Put back before the checks, with the outcome kept in a variable, so that the low limit does
    // not reach later tests.
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, limit);
    EXPECT_FALSE(interlaced);
    EXPECT_EQ(interlacer->errorString(), "Not enough memory to interlace 2000 x 1000 pixels");
}

TEST(InterlacerTest, UnreadableViewStopsTheJobWithItsPath) {
    Canvas canvas(12, 4, 100, 100);
    canvas.setColor(Color{1, 1, 1});
    DefaultInterlacerBuilder::ObjectBuilder builder;
    builder.canvas = &canvas;
    builder.window = Window<unsigned int>(0, 0, 12, 3);
    builder.files = {"/no/such/view.png", "/no/such/other.png"};
    builder.cellSize = 0.05;
    std::unique_ptr<Interlacer> interlacer = builder.build();
    EXPECT_FALSE(interlacer->interlace());
    // Both files are missing, and the message names the first, so the job stops there instead of
    // collecting failures.
    EXPECT_EQ(interlacer->errorString(),
              "Cannot read view /no/such/view.png: cannot open the file: No such file or directory");
}

TEST(InterlacerTest, AViewWhoseHeaderClaimsAHugePictureFailsWithTheReason) {
    QTemporaryDir dir;
    const QString crafted = dir.filePath("crafted.png");
    QFile file(crafted);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(craftedpng::bytes(100000, 100000));
    // Closing writes out what QFile still buffers; the interlacer opens the file by its path and
    // would otherwise find it incomplete.
    file.close();

    Canvas canvas(12, 4, 100, 100);
    DefaultInterlacerBuilder::ObjectBuilder builder;
    builder.canvas = &canvas;
    builder.window = Window<unsigned int>(0, 0, 12, 3);
    builder.files = {crafted};
    builder.cellSize = 0.05;
    std::unique_ptr<Interlacer> interlacer = builder.build();
    EXPECT_FALSE(interlacer->interlace());
    // Only the start is compared, because the rest of the message depends on the memory limit of
    // the machine.
    EXPECT_TRUE(interlacer->errorString().startsWith("Cannot read view " + crafted +
                                                     ": it declares 100000 x 100000 pixels"))
        << interlacer->errorString().toStdString();
}

TEST(InterlacerTest, EmptyProviderLeavesTheWindowBlack) {
    Canvas canvas(12, 4, 100, 100);
    canvas.setColor(Color{1, 1, 1});
    DefaultInterlacerBuilder::ObjectBuilder builder;
    builder.canvas = &canvas;
    builder.window = Window<unsigned int>(0, 0, 12, 3);
    builder.cellSize = 0.05;
    // An empty list of files is a success at this level. The window, rows 0 to 2, is cleared to
    // black, and row 3 below it keeps its white.
    ASSERT_TRUE(builder.build()->interlace());
    EXPECT_EQ(canvas.getColor(5, 1), Color{});
    EXPECT_EQ(canvas.getColor(5, 3), (Color{1, 1, 1}));
}

// A print at the all-or-nothing step and close to it: the window of a page
// the given inches wide and two rows high, every view one file.
struct StepPrint {
    unsigned int views;
    double resolution;
    double pitch;
    TransitionCurve::Type curveType = TransitionCurve::RATIONAL_BEZIER;
    // Zero selects the all-or-nothing step, so a StepPrint given only views, resolution and pitch
    // describes a print at the step.
    double curveWeight = 0.0;
    double inches = 8.0;
};

// With the same flat file in each place, it does not matter which view a ray picks, only that its
// shares add up to 1. A level other than the file's means that a share was lost or counted twice.
std::vector<std::uint16_t> interlaceCopiesOf(const QString& file, const StepPrint& p, Canvas& canvas) {
    DefaultInterlacerBuilder::ObjectBuilder builder;
    builder.canvas = &canvas;
    builder.window = Window<unsigned int>(0, 0, canvas.getWidth(), canvas.getHeight());
    for (unsigned int v = 0; v < p.views; ++v)
        builder.files << file;
    builder.cellSize = 1.0 / p.pitch;
    builder.transitionType = p.curveType;
    builder.transitionWeight = p.curveWeight;
    EXPECT_TRUE(builder.build()->interlace());
    return pixelsOf(canvas);
}

// At the step each ray goes whole to one view, and a ray exactly between two
// views (both with one half) to one of them, so that flat views leave no
// column dark; close to the step the shares of a ray still add up. The sweep
// holds geometries where print points fall exactly between two views, such
// as columns 1982 and 4182 of twelve views at 40 lpi and 600 ppi.
TEST(InterlacerLevelsTest, FlatViewsAtTheStepGiveNoOtherLevel) {
    QTemporaryDir dir;
    const QString file = dir.filePath("flat.png");
    const int level = 128;
    ASSERT_TRUE(viewfiles::write(
        file, 2, 2, [](unsigned int, unsigned int) { return viewfiles::Rgb8{level, level, level}; }));
    int geometries = 0;
    for (const double weight : {0.0, 1e-7}) {
        for (const unsigned int views : {2u, 3u, 4u, 6u, 8u, 10u, 12u, 16u, 20u}) {
            for (const double resolution : {300.0, 600.0, 720.0, 1200.0}) {
                for (const double pitch : {40.0, 50.0, 60.0, 62.5, 75.0, 100.0}) {
                    const StepPrint p{views, resolution, pitch, TransitionCurve::RATIONAL_BEZIER, weight};
                    // The canvas is as wide as the page in pixels, for example 8 * 720 = 5760
                    // columns, so the sweep also meets positions far from the centre.
                    Canvas canvas(unsigned(std::lround(p.inches * resolution)), 2, resolution, resolution);
                    const std::vector<std::uint16_t> rgb = interlaceCopiesOf(file, p, canvas);
                    int wrong = 0;
                    for (std::size_t i = 0; i < rgb.size(); ++i) {
                        // Dividing the sample index by 3 gives the pixel, and the remainder by the
                        // width its column. Only the first wrong sample of a geometry is
                        // described, since one bad column repeats in both rows.
                        if (reference::level(rgb[i]) != level && ++wrong == 1)
                            ADD_FAILURE() << views << " views at " << resolution << " ppi and " << pitch
                                          << " lpi, weight " << weight << ": column "
                                          << i / 3 % canvas.getWidth() << " is " << reference::level(rgb[i]);
                    }
                    ++geometries;
                }
            }
        }
    }
    // 2 weights x 9 view counts x 4 resolutions x 6 pitches. The count guards against a sweep that
    // quietly shrinks.
    EXPECT_EQ(geometries, 432);
}

// Two views meet at exactly one half: with an odd canvas width the centre of
// column 200 of 401 is the centre of a cell, where views 0 and 1 of two each
// have one half, and so are those of columns 196, 204 and 0, in cells whose
// positions the engine computes exactly. At the step such a ray goes to the
// first of the two.
TEST(InterlacerLevelsTest, ARayExactlyBetweenTwoViewsGoesToTheFirst) {
    QTemporaryDir dir;
    const QList<QString> files{dir.filePath("first.png"), dir.filePath("second.png")};
    const viewfiles::Rgb8 colours[2] = {{200, 30, 60}, {10, 220, 90}};
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(viewfiles::write(files[v], 2, 2,
                                     [&colours, v](unsigned int, unsigned int) { return colours[v]; }));
    }
    const auto build = [&files](Canvas& canvas, double weight) {
        DefaultInterlacerBuilder::ObjectBuilder builder;
        builder.canvas = &canvas;
        builder.window = Window<unsigned int>(0, 0, 401, 2);
        builder.files = files;
        // A cell is 0.04 * 100 = 4 columns wide, so columns 196 and 204 lie one cell from the
        // centre of column 200, and column 0 lies fifty cells away.
        builder.cellSize = 0.04;
        builder.transitionType = TransitionCurve::RATIONAL_BEZIER;
        builder.transitionWeight = weight;
        return builder.build();
    };
    // The straight curve shows the raw weights: one half each.
    Canvas straight(401, 2, 100, 100);
    // Run first to show that the two weights really are equal at this column. Otherwise the step
    // below would not be deciding a tie.
    ASSERT_TRUE(build(straight, 1.0)->interlace());
    const std::array<std::uint16_t, 3> half = CanvasPixels(straight).at(200, 0);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(half[ch], reference::quantum((colours[0][ch] + colours[1][ch]) * 257 / 2.0 / 65535.0));

    Canvas step(401, 2, 100, 100);
    ASSERT_TRUE(build(step, 0.0)->interlace());
    const CanvasPixels pixels(step);
    for (unsigned int x : {200u, 196u, 204u, 0u}) {
        for (unsigned int y = 0; y < 2; ++y)
            EXPECT_EQ(pixels.at(x, y), viewfiles::quanta(colours[0])) << "column " << x;
    }
}

// A flip of two views at the step: each column shows the view under its
// centre, or, where a lens edge cuts the pixel, the views of its two parts
// by their areas. Worked out here from the cells alone: cell m spans
// (m - 1/2, m + 1/2) cells from the canvas centre, view 0 in its right half
// and view 1 in its left. A part centred on a boundary (a tie) may show the
// first view or, a hair off, either.
TEST(InterlacerLevelsTest, ATwoViewFlipAtTheStepShowsTheViewUnderEachColumn) {
    QTemporaryDir dir;
    const QList<QString> files{dir.filePath("first.png"), dir.filePath("second.png")};
    const viewfiles::Rgb8 colours[2] = {{200, 30, 60}, {10, 220, 91}};
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(viewfiles::write(files[v], 2, 2,
                                     [&colours, v](unsigned int, unsigned int) { return colours[v]; }));
    }
    // At 100 and 300 ppi the centres of some columns (402, 1207) lie on cell
    // centres, where the views meet; at 600 ppi none do.
    for (const auto& [resolution, meet] : {std::pair{100.0, true}, {300.0, true}, {600.0, false}}) {
        // A cell is 2.5, 7.5 or 15 columns wide at the three resolutions. With 15, the line
        // between the two views falls between columns, which is why no column centre meets it at
        // 600 ppi.
        const double pitch = 40.0, cell = 1 / pitch;
        const unsigned int width = unsigned(8 * resolution);
        Canvas canvas(width, 2, resolution, resolution);
        DefaultInterlacerBuilder::ObjectBuilder builder;
        builder.canvas = &canvas;
        builder.window = Window<unsigned int>(0, 0, width, 2);
        builder.files = files;
        builder.cellSize = cell;
        builder.transitionWeight = 0.0;
        ASSERT_TRUE(builder.build()->interlace());
        const CanvasPixels pixels(canvas);

        int ties = 0, wrong = 0;
        for (unsigned int x = 0; x < width; ++x) {
            // The pixel in cell units from the canvas centre, cut at the cell edge.
            const double left = (x - width / 2.0) / resolution / cell, right = left + 1 / (resolution * cell);
            // A pixel is narrower than a cell, so one cut is enough. At 100 ppi, column 401 runs
            // from 0.4 to 0.8 cells and is cut at 0.5 into parts of 0.1 and 0.3 cells.
            const double edge = std::min(right, std::round(left) + 0.5);
            std::vector<std::pair<double, double>> parts{{left, edge}};
            if (right > edge)
                parts.emplace_back(edge, right);
            // Shares of view 0 for the allowed outcomes: ties either way.
            std::vector<double> shares{0.0};
            for (const auto& [a, b] : parts) {
                const double centre = (a + b) / 2, inCell = centre - std::round(centre);
                // The part's length as a fraction of the pixel. For column 401 these are 0.25 and
                // 0.75: the first part lies right of its cell's centre and shows view 0, the
                // second lies left of the next one and shows view 1. The share of view 0 is 0.25.
                const double length = (b - a) * resolution * cell;
                // A part is a tie when its centre lies within a billionth of a cell of the cell's
                // centre or of its edge, the two places where the views change over.
                const bool tie = std::abs(inCell) < 1e-9 || std::abs(std::abs(inCell) - 0.5) < 1e-9;
                std::vector<double> next;
                for (const double share : shares) {
                    // Each tie doubles the list of allowed shares, one with this part given to
                    // view 0 and one without. A part that is no tie keeps the number of outcomes
                    // and only adds its length if view 0 owns it.
                    if (tie) {
                        next.push_back(share + length);
                        next.push_back(share);
                    } else {
                        next.push_back(share + (inCell > 0 ? length : 0.0));
                    }
                }
                shares = next;
                ties += tie;
            }
            const std::array<std::uint16_t, 3> actual = pixels.at(x, 1);
            bool matches = false;
            for (const double share : shares) {
                bool all = true;
                for (int ch = 0; ch < 3; ++ch) {
                    const double exact = (share * colours[0][ch] + (1 - share) * colours[1][ch]) * 257;
                    // All three channels must fit the same share. Matching red with one outcome
                    // and green with another would accept a mixture that no choice of views can
                    // give.
                    all &= std::abs(actual[ch] - exact) <= 2.0;
                }
                matches |= all;
            }
            if (!matches && ++wrong <= 3)
                ADD_FAILURE() << resolution << " ppi, column " << x << ": " << actual[0] << "," << actual[1]
                              << "," << actual[2];
        }
        EXPECT_EQ(wrong, 0);
        // Checks the test itself: ties must occur at 100 and 300 ppi and must not at 600, or the
        // sweep would no longer cover both situations.
        EXPECT_EQ(ties > 0, meet) << resolution << " ppi";
    }
}

} // namespace
