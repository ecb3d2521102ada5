/*
 * Drives the worker that turns a page description and a list of view files into a saved print.
 * Small tests ask it for its layout and its subdivisions without starting it; the rest start it on
 * the test thread through WorkerRun, which records both status controllers and the worker's
 * signals, and then look at the written PNG. They compare its pixels with the reference model or
 * the source views, check that failed and interrupted jobs leave no new file, and require the same
 * file byte for byte when memory is too short to hold the views together.
 */
#include "interlacer/imagelibrary.h"
#include "interlacer/interlacerworker.h"

#include "support/messagelog.h"
#include "referenceoptics.h"
#include "reservationfailure.h"
#include "viewfiles.h"
#include "support/specialfiles.h"

#include "viewdecoder/viewdecoder.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>

namespace {

// Sizes and margins are in inches, and both resolutions are the same. The lens cell is fixed at
// 1/20 inch, which is 5 columns at the 100 ppi used by most tests. Fields not set here keep the
// payload's defaults.
InterlacerWorkerPayload::Data page(double width, double height, double resolution, double margin) {
    InterlacerWorkerPayload::Data data;
    data.cellSize = 1 / 20.0;
    data.horizontalResolution = resolution;
    data.verticalResolution = resolution;
    data.totalWidth = width;
    data.totalHeight = height;
    data.requestedMarginWidth = margin;
    data.requestedMarginHeight = margin;
    return data;
}

InterlacerWorkerPayload withCopies(InterlacerWorkerPayload::Data data, std::uint8_t rows, std::uint8_t cols) {
    data.rows = rows;
    data.cols = cols;
    return InterlacerWorkerPayload(std::move(data));
}

// In the case with two rows of three, margins of 50 leave 900 x 700 pixels, so each copy is 900 /
// 3 = 300 wide and 700 / 2 = 350 high. The copies are listed row by row, and the comparison
// depends on that order.
TEST(InterlacerWorkerTest, LaysOutCopiesInsideTheMargins) {
    using W = Window<unsigned int>;
    struct Case {
        const char* name;
        InterlacerWorkerPayload payload;
        // Height of the picture in pixels. At 400 on a page 800 high, the vertical margin shrinks
        // from 50 to 25, in proportion; -1 stands for an unknown height, and the page's own 800 is
        // expected instead.
        int pictureSize;
        unsigned int width, height, pictureHeight, mw, mh;
        QList<W> copies;
    };
    // Unequal margins make the swap visible. The 10 inch height gives 1000 columns, and the 0.5
    // inch vertical margin becomes 50 columns. The 0.25 inch one becomes 25 rows, scaled by 600 /
    // 800 to 18.75 and rounded to 19, which leaves 600 - 38 = 562 rows for the copy.
    InterlacerWorkerPayload::Data turned = page(8, 10, 100, 0.5);
    turned.requestedMarginWidth = 0.25;
    turned.lensOrientation = 1;
    // clang-format off
    const Case cases[] = {
        {"one copy", withCopies(page(10, 8, 100, 0.5), 1, 1), 800, 1000, 800, 800, 50, 50, {W(50, 50, 900, 700)}},
        {"two rows of three",
         withCopies(page(10, 8, 100, 0.5), 2, 3),
         800,
         1000,
         800,
         800,
         50,
         50,
         {W(50, 50, 300, 350), W(350, 50, 300, 350), W(650, 50, 300, 350), W(50, 400, 300, 350),
          W(350, 400, 300, 350), W(650, 400, 300, 350)}},
        {"vertical margin scaled to the picture", withCopies(page(10, 8, 100, 0.5), 1, 1), 400, 1000, 800, 400, 50,
         25, {W(50, 25, 900, 350)}},
        {"margins wider than the page", withCopies(page(10, 8, 100, 5), 1, 1), 800, 1000, 800, 800, 0, 0,
         {W(0, 0, 1000, 800)}},
        // 2^32 + 40 pixels: must not wrap to a margin of 40 pixels.
        {"margins beyond any pixel count", withCopies(page(10, 8, 100, 42949673.36), 1, 1), 800, 1000, 800, 800, 0,
         0, {W(0, 0, 1000, 800)}},
        {"unknown picture size", withCopies(page(10, 8, 100, 0), 1, 1), -1, 1000, 800, 800, 0, 0,
         {W(0, 0, 1000, 800)}},
        {"no copies", withCopies(page(10, 8, 100, 0), 0, 2), 800, 1000, 800, 800, 0, 0, {}},
        // Horizontal lenses turn the page: the width comes from its height, the margins swap.
        {"horizontal lenses", withCopies(turned, 1, 1), 600, 1000, 800, 600, 50, 19, {W(50, 19, 900, 562)}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const InterlacerWorker worker(c.payload);
        // Margins that leave no room are expected to be dropped to 0, not cut to fit: 5 inches at
        // 100 ppi on both sides would take all 1000 columns.
        const InterlacerWorker::PageGeometry g = worker.pageGeometry(c.pictureSize);
        EXPECT_EQ(g.width, c.width) << c.name;
        EXPECT_EQ(g.height, c.height) << c.name;
        EXPECT_EQ(g.pictureHeight, c.pictureHeight) << c.name;
        EXPECT_EQ(g.marginWidth, c.mw) << c.name;
        EXPECT_EQ(g.marginHeight, c.mh) << c.name;
        EXPECT_EQ(g.copies, c.copies) << c.name;
    }
}

TEST(InterlacerWorkerTest, AutomaticBlendingSubdividesWhenViewsOutnumberPixelsPerLens) {
    struct Case {
        int views;
        double resolution, pitch;
        bool autoBlend;
        int subdivisions;
    };
    // The expected number follows views divided by pixels per lens. At 720 ppi and 40 lpi a lens
    // has 18 pixels, so 20 views need no subdivision and 40 views get 2. The extreme case has a
    // quarter pixel per lens, which gives 2400 and must stop at 255.
    const Case cases[] = {
        {20, 720, 40, true, 1},    {40, 720, 40, true, 2},
        {40, 720, 40, false, 1},   {10, 600, 60.12, true, 1},
        {24, 600, 60.12, true, 2}, {600, 10, 40, true, 255}, // would wrap in 8 bits
        {3, 100, 20, true, 1},
    };
    for (const Case& c : cases) {
        InterlacerWorkerPayload::Data data = page(10, 8, c.resolution, 0);
        data.cellSize = 1 / c.pitch;
        data.autoBlendEnabled = c.autoBlend;
        for (int i = 0; i < c.views; ++i)
            data.inputFiles << QString("view%1.png").arg(i);
        EXPECT_EQ(InterlacerWorker(InterlacerWorkerPayload(std::move(data))).subdivisions(), c.subdivisions)
            << c.views << " views at " << c.resolution << " ppi and " << c.pitch << " lpi";
    }
}

// Runs a worker on the test thread and records what it reports.
struct WorkerRun {
    // Connected before the job starts, so the very first report is recorded. The callbacks keep a
    // pointer to this object, which must therefore stay where it was built.
    explicit WorkerRun(const InterlacerWorkerPayload& payload)
        : worker(payload) {
        worker.setPrimaryStatusController(primary);
        worker.setSecondaryStatusController(secondary);
        QObject::connect(primary.get(), &StatusController::status,
                         [this](const Status& s) { primaryReports << s; });
        QObject::connect(secondary.get(), &StatusController::status,
                         [this](const Status& s) { secondaryReports << s; });
    }
    void start() {
        // The spies live only for this call. That is enough because the whole job runs inside
        // worker.start() on this thread, so every signal has arrived when it returns.
        QSignalSpy finishedSpy(&worker, &InterlacerWorker::finished);
        QSignalSpy savedSpy(&worker, &InterlacerWorker::imageSaved);
        QSignalSpy errorSpy(&worker, &InterlacerWorker::error);
        worker.start();
        finished = int(finishedSpy.count());
        saved = int(savedSpy.count());
        // Each entry holds the arguments of one error signal; the first is the message shown to
        // the user.
        for (const auto& arguments : errorSpy)
            errors << arguments.at(0).toString();
    }
    QStringList secondaryMessages() const {
        QStringList messages;
        for (const Status& s : secondaryReports)
            messages << s.getMessage();
        return messages;
    }

    std::shared_ptr<StatusController> primary = std::make_shared<StatusController>();
    std::shared_ptr<StatusController> secondary = std::make_shared<StatusController>();
    InterlacerWorker worker;
    QList<Status> primaryReports, secondaryReports;
    int finished = 0, saved = 0;
    QStringList errors;
};

// Gives each test its own temporary folder, with views named view0.png, view1.png and so on, and
// one fixed output name that the helpers below read back.
class InterlacerWorkerJobTest : public ::testing::Test {
protected:
    // Views 80 x 40: a page of 2.4 x 0.8 inches at 100 ppi gets a 240 x 40 canvas.
    InterlacerWorkerPayload::Data job(unsigned int views, unsigned int viewWidth = 80,
                                      unsigned int viewHeight = 40) {
        // The 0.2 inch margin is 20 columns. Down the page it is scaled to the picture, 20 * 40 /
        // 80 = 10 rows. Tests that check margins rely on these two numbers.
        InterlacerWorkerPayload::Data data = page(2.4, 0.8, 100, 0.2);
        for (unsigned int v = 0; v < views; ++v) {
            data.inputFiles << m_dir.filePath(QString("view%1.png").arg(v));
            EXPECT_TRUE(
                viewfiles::write(data.inputFiles.last(), viewWidth, viewHeight, viewfiles::gradient(v)));
        }
        data.outputFile = m_dir.filePath("print.png");
        return data;
    }
    QImage output() const {
        // One fixed pixel format lets the tests compare colours directly, whatever the PNG stores.
        // A missing or unreadable file gives a null image.
        return QImage(m_dir.filePath("print.png"), "PNG").convertToFormat(QImage::Format_RGB32);
    }
    void writeOldFile(const QByteArray& content) {
        QFile file(m_dir.filePath("print.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray outputBytes() const {
        QFile file(m_dir.filePath("print.png"));
        // A missing file reads as empty, so comparing with earlier content fails instead of
        // stopping the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(InterlacerWorkerJobTest, PrintHoldsTheInterlacedCopiesAndTheRegistrationMarks) {
    const unsigned int views = 5;
    InterlacerWorkerPayload::Data data = job(views);
    data.rows = 2;
    data.cols = 3;
    // Slightly smaller than the 1/20 inch cell, so the lens size has to reach the interlacer as a
    // value of its own for the pixels to match.
    data.lensSize = 1 / 20.04;
    const InterlacerWorkerPayload payload(std::move(data));
    WorkerRun run(payload);
    // The log has to exist before the job starts, as the parameters are written near its
    // beginning.
    MessageLog log;
    run.start();
    ASSERT_EQ(run.finished, 1);
    ASSERT_EQ(run.saved, 1);
    EXPECT_TRUE(run.errors.isEmpty());
    EXPECT_EQ(run.secondaryReports.last().getState(), Status::Completed);
    EXPECT_EQ(run.secondaryReports.last().getMessage(), "Process completed");
    EXPECT_TRUE(log.contains("Interlacing image with parameters:\n  outputFile: \""));
    EXPECT_TRUE(log.contains("  subdivisions: 1\n"));

    const QImage print = output();
    ASSERT_EQ(print.size(), QSize(240, 40));
    // PNG stores pixels per metre: 100 / 0.0254 is 3937.007, kept as 3937.
    EXPECT_EQ(print.dotsPerMeterX(), 3937);

    // The expected canvas: copies in order (a later copy overwrites a shared
    // column), then the mark row down the margins.
    const InterlacerWorker::PageGeometry geometry = run.worker.pageGeometry(40);
    ASSERT_EQ(geometry.copies.size(), 6);
    std::vector<std::uint16_t> expected(240 * 40 * 3, 0);
    std::vector<reference::View> sources;
    for (unsigned int v = 0; v < views; ++v) {
        const viewfiles::Pattern pattern = viewfiles::gradient(v);
        sources.push_back(
            {80, 40, [pattern](unsigned int x, unsigned int y) { return viewfiles::quanta(pattern(x, y)); }});
    }
    for (const Window<unsigned int>& copy : geometry.copies) {
        // The weights are worked out again for each copy because they depend on where the copy
        // sits on the canvas. Two copies of equal size can start at different places under a lens.
        reference::Optics optics;
        optics.canvasWidth = 240;
        optics.hres = 100;
        optics.windowX = copy.getX();
        optics.windowWidth = copy.getWidth();
        optics.cellSize = 1 / 20.0;
        optics.lensSize = 1 / 20.04;
        optics.views = views;
        const auto pixels =
            reference::interlace(reference::weights(optics), sources, copy.getWidth(), copy.getHeight());
        for (unsigned int y = 0; y < copy.getHeight(); ++y)
            std::copy_n(&pixels[std::size_t(y) * copy.getWidth() * 3], copy.getWidth() * 3,
                        &expected[((copy.getY() + y) * 240 + copy.getX()) * 3]);
    }
    // One row is enough, since the marks run straight down the page: the loop below repeats it in
    // each margin row.
    const auto marks = reference::registrationRow(240, 100, 1 / 20.0, 0.2);
    const unsigned int mw = geometry.marginWidth, mh = geometry.marginHeight;
    ASSERT_EQ(mw, 20u);
    ASSERT_EQ(mh, 10u);
    for (unsigned int y = 0; y < 40; ++y) {
        for (unsigned int x = 0; x < 240; ++x) {
            // This comes after the copies, so the marks win wherever a margin and a copy meet.
            // Left and right margins take the part of the row that belongs to their columns.
            if (y < mh || y >= 40 - mh || x < mw || x >= 240 - mw)
                std::copy_n(&marks[x * 3], 3, &expected[(y * 240 + x) * 3]);
        }
    }

    int mismatches = 0;
    for (unsigned int y = 0; y < 40; ++y) {
        for (unsigned int x = 0; x < 240; ++x) {
            const QRgb actual = print.pixel(int(x), int(y));
            const int channels[3] = {qRed(actual), qGreen(actual), qBlue(actual)};
            for (int ch = 0; ch < 3; ++ch) {
                // Dividing by 257 brings 16 bits down to 8, so 65535 becomes 255. One level of
                // difference is allowed, as both sides round on their own.
                const int wanted = int(std::lround(expected[(y * 240 + x) * 3 + ch] / 257.0));
                if (std::abs(channels[ch] - wanted) > 1 && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << ch << ": " << channels[ch]
                                  << " instead of " << wanted;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(InterlacerWorkerJobTest, ReportsEachCopyAndEndsCompleted) {
    InterlacerWorkerPayload::Data data = job(2);
    data.rows = 2;
    data.cols = 2;
    WorkerRun run{InterlacerWorkerPayload(std::move(data))};
    run.start();
    QStringList primary;
    QList<int> values;
    for (const Status& s : run.primaryReports) {
        primary << s.getMessage();
        values << s.getValue();
    }
    // The overall value counts the sequence being announced, so sequence 1 of 4 already reads 25.
    // The announcement before it and the final stage both read 100.
    EXPECT_EQ(primary, (QStringList{"Interlacing multiple sequences", "Interlacing sequence 1 of 4",
                                    "Interlacing sequence 2 of 4", "Interlacing sequence 3 of 4",
                                    "Interlacing sequence 4 of 4", "Final stage"}));
    EXPECT_EQ(values, (QList<int>{100, 25, 50, 75, 100, 100}));
    const QStringList secondary = run.secondaryMessages();
    EXPECT_EQ(secondary.first(), "Initialization");
    EXPECT_TRUE(secondary.contains("Processing image 2 of 2"));
    EXPECT_TRUE(secondary.contains("Adding registration marks"));
    // A "Saving image" that never appears has index -1 and fails this check as well.
    EXPECT_LT(secondary.indexOf("Writing image to disk"), secondary.indexOf("Saving image"));
    EXPECT_EQ(secondary.last(), "Process completed");
}

TEST_F(InterlacerWorkerJobTest, StretchesToThePageHeightOnRequest) {
    for (bool stretch : {false, true}) {
        InterlacerWorkerPayload::Data data = job(3);
        data.stretchEnabled = stretch;
        WorkerRun run{InterlacerWorkerPayload(std::move(data))};
        run.start();
        ASSERT_EQ(run.saved, 1);
        // The page is 0.8 inches at 100 ppi, which is 80 rows. Without stretching the print keeps
        // the 40 rows of its views.
        EXPECT_EQ(output().size(), QSize(240, stretch ? 80 : 40));
        EXPECT_EQ(run.secondaryMessages().contains("Scaling image"), stretch);
    }
}

TEST_F(InterlacerWorkerJobTest, HorizontalLensesTurnThePageAndTheViews) {
    // Views 40 wide and 80 high, turned counter-clockwise to 80 x 40; a page
    // 0.8 wide and 2.4 high is handled as 240 x 40.
    InterlacerWorkerPayload::Data data = job(2, 40, 80);
    data.totalWidth = 0.8;
    data.totalHeight = 2.4;
    // Without margins the picture fills the canvas, so the loop below can compare each pixel
    // without regard to registration marks.
    data.requestedMarginWidth = 0.0;
    data.requestedMarginHeight = 0.0;
    data.lensOrientation = 1;
    WorkerRun run{InterlacerWorkerPayload(std::move(data))};
    run.start();
    ASSERT_EQ(run.saved, 1);
    const QImage print = output();
    ASSERT_EQ(print.size(), QSize(240, 40));

    std::vector<reference::View> sources;
    for (unsigned int v = 0; v < 2; ++v) {
        const viewfiles::Pattern pattern = viewfiles::gradient(v);
        sources.push_back({80, 40, [pattern](unsigned int x, unsigned int y) {
                               // The source pixel for (x, y) after a counter-clockwise turn of a
                               // view 40 wide: the corner (0, 0) comes from (39, 0), the view's
                               // top right.
                               return viewfiles::quanta(pattern(40 - 1 - y, x));
                           }});
    }
    reference::Optics optics;
    optics.canvasWidth = 240;
    optics.hres = 100;
    optics.windowWidth = 240;
    optics.cellSize = 1 / 20.0;
    optics.views = 2;
    const auto expected = reference::interlace(reference::weights(optics), sources, 240, 40);
    int mismatches = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 240; ++x) {
            const QRgb actual = print.pixel(x, y);
            // Offset 1 picks green. One channel is enough here, because the test is about
            // orientation and not about colour.
            const int wanted = int(std::lround(expected[(y * 240 + x) * 3 + 1] / 257.0));
            mismatches += std::abs(qGreen(actual) - wanted) > 1;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Copies of one view printed at the view's own size (each column reads the
// view column under it) give that view byte for byte, whatever the
// transition: the shares of every ray add up and no level is lost on the way.
TEST_F(InterlacerWorkerJobTest, IdenticalViewsGiveTheViewByteForByte) {
    struct Case {
        const char* name;
        unsigned int views;
        double resolution, pitch, weight;
        int type; // 0 smooth, 1 linear
        bool autoBlend;
        std::uint16_t sideViews;
    };
    const Case cases[] = {
        {"straight (speed 0)", 12, 600, 60, 1.0, 0, false, 0},
        {"smooth (speed 5)", 12, 600, 60, 0.5, 0, false, 0},
        {"linear (speed 5)", 12, 600, 60, 0.5, 1, false, 0},
        {"step (speed 10), views meeting at one half", 12, 600, 40, 0.0, 0, false, 0},
        {"next to the step (speed 9.999999)", 12, 600, 60, (10 - 9.999999) / 10, 0, false, 0},
        {"linear next to the step", 12, 600, 40, (10 - 9.999999) / 10, 1, false, 0},
        {"subdivided pixels", 24, 600, 60.12, 0.5, 0, true, 0},
        {"side views", 8, 150, 31, 0.5, 0, false, 2},
        {"two-view flip", 2, 300, 40, 0.0, 0, false, 0},
    };
    // Photo-like: smooth ramps and fine detail, most samples far from black and white.
    const viewfiles::Pattern photo = [](unsigned int x, unsigned int y) {
        // Red and blue jump back to 0 at 256, which gives hard edges, while green stays between 28
        // and 228, so a lost or added level is not hidden by clipping.
        return viewfiles::Rgb8{int((x * 7 + y * 3) % 256), int(128 + 100 * std::sin(x * 0.3 + y * 0.7)),
                               int((x * y + 40) % 256)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A page one inch wide has as many columns as its resolution, and the view is written at
        // that width. Each print column then has one view column under it, with no scaling to blur
        // the comparison.
        const unsigned int width = unsigned(c.resolution), height = 12; // one inch wide
        InterlacerWorkerPayload::Data data = page(1.0, 1.0, c.resolution, 0.0);
        data.cellSize = 1 / c.pitch;
        data.transitionWeight = c.weight;
        data.transitionType = c.type;
        data.autoBlendEnabled = c.autoBlend;
        data.sideImagesToBlend = c.sideViews;
        const QString view = m_dir.filePath("view.png");
        ASSERT_TRUE(viewfiles::write(view, width, height, photo));
        for (unsigned int v = 0; v < c.views; ++v)
            data.inputFiles << view;
        data.outputFile = m_dir.filePath("print.png");
        WorkerRun run{InterlacerWorkerPayload(std::move(data))};
        run.start();
        ASSERT_EQ(run.saved, 1) << run.errors.join("\n").toStdString();
        const QImage print = output();
        ASSERT_EQ(print.size(), QSize(int(width), int(height)));
        int differing = 0;
        for (unsigned int y = 0; y < height; ++y) {
            for (unsigned int x = 0; x < width; ++x) {
                const viewfiles::Rgb8 wanted = photo(x, y);
                const QRgb actual = print.pixel(int(x), int(y));
                // No tolerance here: after the mixing in 16 bits, the rounding to 8 bits must land
                // on the original level in each channel.
                if (actual != qRgb(wanted[0], wanted[1], wanted[2]) && ++differing <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << qRed(actual) << ","
                                  << qGreen(actual) << "," << qBlue(actual);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// White views give paper white: 255 in every sample of the picture, and in
// the margins wherever no bar of the registration marks reaches, at any
// transition.
TEST_F(InterlacerWorkerJobTest, WhiteViewsGiveWhiteWhereverNoMarkIs) {
    // The numbers repeat the page used below: 240 columns at 100 ppi, a cell of 1/20 inch and a
    // margin of 0.2 inch. If one of them changes, the other place must follow.
    const std::vector<reference::Bar> bars = reference::registrationBars(240, 100, 1 / 20.0, 0.2);
    std::vector<bool> unmarked(240, true);
    for (unsigned int x = 0; x < 240; ++x) {
        // A column counts as unmarked only if the reference gives pure white at all 101 values of
        // v, so a column that is partly covered by a bar is left out.
        for (unsigned int v = 0; v <= 100; ++v)
            unmarked[x] = unmarked[x] && reference::registrationColor(bars, 240, 100, v, x) ==
                                             std::array<double, 3>{1, 1, 1};
    }
    // Makes sure enough margin columns remain to be checked; with too few, the margin part of this
    // test would pass without testing much.
    ASSERT_GT(std::count(unmarked.begin(), unmarked.end(), true), 20);
    // The straight curve, a ramp in between and the step, so white is checked where shares are
    // mixed and where one view takes all.
    for (const double weight : {1.0, 0.5, 0.0}) {
        SCOPED_TRACE(weight);
        InterlacerWorkerPayload::Data data = page(2.4, 0.8, 100, 0.2);
        for (unsigned int v = 0; v < 12; ++v) {
            data.inputFiles << m_dir.filePath(QString("white%1.png").arg(v));
            ASSERT_TRUE(viewfiles::write(data.inputFiles.last(), 80, 40, [](unsigned int, unsigned int) {
                return viewfiles::Rgb8{255, 255, 255};
            }));
        }
        data.outputFile = m_dir.filePath("print.png");
        data.transitionWeight = weight;
        WorkerRun run{InterlacerWorkerPayload(std::move(data))};
        run.start();
        ASSERT_EQ(run.saved, 1);
        const QImage print = output();
        ASSERT_EQ(print.size(), QSize(240, 40));
        int dark = 0;
        for (int y = 0; y < 40; ++y) {
            const bool band = y < 10 || y >= 30; // the margins are 20 columns and 10 rows
            for (int x = 0; x < 240; ++x) {
                const bool inside = !band && x >= 20 && x < 220;
                // Picture pixels are checked in all columns, margin pixels only in the unmarked
                // ones, since a bar may rightly darken the others.
                if ((inside || unmarked[x]) && print.pixel(x, y) != qRgb(255, 255, 255) && ++dark <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << print.pixel(x, y);
            }
        }
        EXPECT_EQ(dark, 0);
    }
}

TEST_F(InterlacerWorkerJobTest, FailuresEndFailedWithTheReason) {
    struct Case {
        const char* name;
        // Each change spoils one thing in a job of two views that would otherwise succeed, so the
        // reason reported can come only from that change. One side image at each end, for
        // instance, uses up both views.
        std::function<void(InterlacerWorkerPayload::Data&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"no views", [](auto& d) { d.inputFiles.clear(); }, "no views"},
        {"missing folder", [this](auto& d) { d.outputFile = m_dir.filePath("missing/print.png"); },
         "missing/print.png"},
        {"no pitch", [](auto& d) { d.cellSize = 0.0; }, "greater than zero"},
        {"no page", [](auto& d) { d.totalWidth = 0.0; }, "no area"},
        {"no copies", [](auto& d) { d.cols = 0; }, "one row and one column"},
        {"side images leaving no view", [](auto& d) { d.sideImagesToBlend = 1; }, "none of the 2 views"},
        {"a view that is no picture",
         [this](auto& d) {
             QFile broken(m_dir.filePath("broken.png"));
             broken.open(QIODevice::WriteOnly);
             // The file is closed when the local QFile goes out of scope at the end of this
             // function, so the text is on disk before the worker reads it.
             broken.write("this is not an image");
             d.inputFiles[1] = broken.fileName();
         },
         "broken.png: it is not a JPEG, PNG or TIFF file"},
    };
    for (const Case& c : cases) {
        InterlacerWorkerPayload::Data data = job(2);
        c.change(data);
        WorkerRun run{InterlacerWorkerPayload(std::move(data))};
        run.start();
        EXPECT_EQ(run.finished, 1) << c.name;
        EXPECT_EQ(run.saved, 0) << c.name;
        // Exactly one error per job; the check has to stop the test because the next line reads
        // the first entry.
        ASSERT_EQ(run.errors.size(), 1) << c.name;
        EXPECT_TRUE(run.errors[0].contains(c.reason)) << c.name << ": " << run.errors[0].toStdString();
        const Status last = run.secondaryReports.last();
        EXPECT_EQ(last.getState(), Status::Failed) << c.name;
        // The status and the error signal must carry the same text, so a user sees one reason
        // whichever of them is shown.
        EXPECT_EQ(last.getDescription(), run.errors[0]) << c.name;
        EXPECT_FALSE(run.secondaryMessages().contains("Process completed")) << c.name;
        EXPECT_FALSE(QFile::exists(m_dir.filePath("print.png"))) << c.name;
    }
}

TEST_F(InterlacerWorkerJobTest, ViewsTooLargeToHoldTogetherGiveTheSameFileOneAtATime) {
    // Sixteen views 400 x 200 on a turned page of 240 x 400: held as bytes
    // they take 3.8 MB; one at a time, a view's read, the canvas and its
    // strips take less.
    InterlacerWorkerPayload::Data data = job(16, 400, 200);
    data.rows = 2;
    data.cols = 3;
    data.stretchEnabled = true;
    data.lensOrientation = 1;
    data.totalWidth = 0.8;
    data.totalHeight = 2.4;
    std::uint64_t readBytes = 0;
    ASSERT_TRUE(ViewDecoder::readRgb16(
        data.inputFiles.first(),
        [&readBytes](std::uint64_t bytes, std::uint64_t) {
            // Keeps the size that the decoder announces for one view, so the limit set below
            // follows the decoder and not a number fixed in the test.
            readBytes = bytes;
            return true;
        },
        3));
    // Both runs take the same payload, so the amount of memory is the only difference between
    // them.
    const InterlacerWorkerPayload payload(std::move(data));
    WorkerRun held{payload};
    held.start();
    ASSERT_EQ(held.saved, 1);
    const QByteArray heldFile = outputBytes();
    // Removed so that the second run has to write its own file; otherwise the comparison at the
    // end could read this one again.
    QFile::remove(m_dir.filePath("print.png"));

    ImageLibrary::initialize();
    const auto limit = MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource);
    // 240 x 400 pixels at 14 bytes make 1,344,000 bytes. The limit then allows one view's read,
    // this amount and 64 KiB more on top of what is already held, well short of the 3.8 MB for all
    // views.
    const std::uint64_t canvasBytes = 240 * 400 * (8 + 6);
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource,
                                      MagickLib::GetMagickResource(MagickLib::MemoryResource) +
                                          MagickLib::magick_int64_t(readBytes + canvasBytes + (64 << 10)));
    MessageLog log;
    WorkerRun single{payload};
    single.start();
    // Restored before the next check, which leaves the test at once on a failure and would
    // otherwise leave the low limit to later tests.
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, limit);
    ASSERT_EQ(single.saved, 1) << single.errors.join("\n").toStdString();
    // Proves that the second run really took the one-at-a-time path; without it, two equal files
    // would show nothing.
    EXPECT_TRUE(log.contains("do not fit in memory together"));
    EXPECT_EQ(outputBytes(), heldFile);
}

// A view whose quanta cannot be allocated once a row needs them sends the
// job one view at a time, whatever decoder gives its rows, and the file is
// the one the held views give.
TEST_F(InterlacerWorkerJobTest, AViewWhoseQuantaCannotBeAllocatedGivesTheSameFileOneAtATime) {
    for (const char* format : {"PNG", "TIFF", "JPG"}) {
        SCOPED_TRACE(format);
        InterlacerWorkerPayload::Data data = job(3);
        // Replaces the middle of three views, so the trouble starts only after the first one has
        // been accepted.
        data.inputFiles[1] = m_dir.filePath(QString("deep.%1").arg(QString(format).toLower()));
        ASSERT_TRUE(viewfiles::writeDeep(data.inputFiles[1], 80, 40, 10, format, 1));
        data.rows = 2;
        const InterlacerWorkerPayload payload(std::move(data));
        WorkerRun held{payload};
        held.start();
        ASSERT_EQ(held.saved, 1);
        const QByteArray heldFile = outputBytes();
        QFile::remove(m_dir.filePath("print.png"));

        MessageLog log;
        {
            // Aimed at the block for one view, 80 * 40 * 3 samples of 2 bytes, which is 19,200
            // bytes. The failure lasts until the end of this scope, so it covers the whole second
            // run and nothing after it.
            const ReservationFailure failure(80 * 40 * 3 * sizeof(std::uint16_t));
            WorkerRun single{payload};
            single.start();
            // Shows that the allocation was really refused. Should the block's size ever change,
            // this check fails rather than letting the test pass untried.
            EXPECT_TRUE(failure.failed());
            ASSERT_EQ(single.saved, 1) << single.errors.join("\n").toStdString();
        }
        EXPECT_TRUE(log.contains("do not fit in memory together"));
        EXPECT_EQ(outputBytes(), heldFile);
        QFile::remove(m_dir.filePath("print.png"));
    }
}

TEST_F(InterlacerWorkerJobTest, AnInterruptedJobWritesNoFile) {
    writeOldFile("previous print");
    InterlacerWorkerPayload::Data data = job(2);
    data.rows = 2;
    data.cols = 2;
    WorkerRun run{InterlacerWorkerPayload(std::move(data))};
    QObject::connect(run.primary.get(), &StatusController::status, [&run](const Status& s) {
        // The report arrives while the job is still inside start(), so the interrupt is set in the
        // middle of the work, with the first of four copies done.
        if (s.getMessage() == "Interlacing sequence 2 of 4")
            run.primary->interrupt();
    });
    run.start();
    EXPECT_EQ(run.finished, 1);
    EXPECT_EQ(run.saved, 0);
    // An interrupt is the user's choice and not an error: the job ends as Interrupted, still sends
    // finished, and reports no message through the error signal.
    EXPECT_TRUE(run.errors.isEmpty());
    const QStringList primary = [&run] {
        QStringList messages;
        for (const Status& s : run.primaryReports)
            messages << s.getMessage();
        return messages;
    }();
    EXPECT_FALSE(primary.contains("Interlacing sequence 3 of 4"));
    EXPECT_FALSE(primary.contains("Final stage"));
    EXPECT_FALSE(run.secondaryMessages().contains("Adding registration marks"));
    EXPECT_EQ(run.secondaryReports.last().getMessage(), "Interrupted");
    EXPECT_EQ(run.secondaryReports.last().getState(), Status::Interrupted);
    // The earlier file must be unchanged, so the worker may not empty or replace the output before
    // the print is complete.
    EXPECT_EQ(outputBytes(), "previous print");
}

TEST_F(InterlacerWorkerJobTest, AnInterruptDuringTheSaveKeepsThePreviousFile) {
    writeOldFile("previous print");
    WorkerRun run{InterlacerWorkerPayload(job(2))};
    QObject::connect(run.secondary.get(), &StatusController::status, [&run](const Status& s) {
        // Uses the secondary controller, which reports the steps within a stage, and waits for the
        // last message before the file is written, the latest point at which an interrupt still
        // has to count.
        if (s.getMessage() == "Saving image")
            run.secondary->interrupt();
    });
    run.start();
    EXPECT_EQ(run.saved, 0);
    EXPECT_EQ(run.secondaryReports.last().getState(), Status::Interrupted);
    EXPECT_EQ(outputBytes(), "previous print");
}

TEST_F(InterlacerWorkerJobTest, AnInterruptAfterTheFileIsWrittenStillCompletes) {
    WorkerRun run{InterlacerWorkerPayload(job(2))};
    // The signal comes after the file is in place. From then on the job must end as Completed, or
    // a print that exists would be reported as stopped.
    QObject::connect(&run.worker, &InterlacerWorker::imageSaved, [&run] { run.secondary->interrupt(); });
    run.start();
    EXPECT_EQ(run.saved, 1);
    EXPECT_EQ(run.secondaryReports.last().getState(), Status::Completed);
    EXPECT_FALSE(output().isNull());
}

} // namespace

namespace {
// A view that is no regular file ends the job before any view is decoded,
// with its reason; none is waited on or read without end.
TEST_F(InterlacerWorkerJobTest, ViewsThatAreNotRegularFilesEndTheJobWithTheirReason) {
    const std::vector<specialfiles::Kind> kinds = specialfiles::irregularViews();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const specialfiles::Kind& kind = kinds[k];
        SCOPED_TRACE(kind.name);
        // Each kind gets a folder of its own because they all use the name view.png.
        const QString folder = m_dir.filePath(QString("kind%1").arg(k));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(kind.make(folder, "view.png"));
        // Tried as the first and as the second view, so a check that looks only at the first file
        // is not enough to pass.
        for (const int position : {0, 1}) {
            InterlacerWorkerPayload::Data data = job(3);
            data.inputFiles[position] = folder + "/view.png";
            WorkerRun run{InterlacerWorkerPayload(std::move(data))};
            run.start();
            EXPECT_EQ(run.finished, 1);
            EXPECT_EQ(run.saved, 0);
            // The whole text is compared, with the path and the kind's own reason, and the list
            // must hold exactly this one error.
            EXPECT_EQ(run.errors,
                      QStringList{QString("Cannot read view %1/view.png: %2").arg(folder, kind.reason)});
            EXPECT_EQ(run.secondaryReports.last().getState(), Status::Failed);
            EXPECT_FALSE(QFile::exists(m_dir.filePath("print.png")));
        }
    }
}

TEST_F(InterlacerWorkerJobTest, MoreViewsThanAnIndexCanTellApartAreRefused) {
    InterlacerWorkerPayload::Data data = job(2);
    // Stops at 65536 entries, the smallest number that must be refused. A view count of 16 bits
    // ends at 65535 and would turn 65536 into 0. Repeating one path avoids writing that many
    // files.
    while (data.inputFiles.size() <= 65535)
        data.inputFiles << data.inputFiles.first();
    WorkerRun run{InterlacerWorkerPayload(std::move(data))};
    run.start();
    EXPECT_EQ(run.errors, QStringList{"A print takes at most 65535 views; 65536 were given"});
    EXPECT_FALSE(QFile::exists(m_dir.filePath("print.png")));
}
} // namespace
