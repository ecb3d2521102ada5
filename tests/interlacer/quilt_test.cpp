/*
 * Draws quilts from small solid-coloured PNG files and checks the finished canvas pixel by pixel.
 * The fixture writes the views and wraps their paths in a FileImageProvider, which Quilt takes
 * over; generate then returns the image, and errorString tells whether it stopped early. Because
 * each view is one flat colour, a pixel's colour shows which view filled its block. Progress
 * reports are collected through a StatusController, which has to be set before generate.
 */
#include "interlacer/quilt.h"

#include "interlacer/fileimageprovider.h"

#include "canvaspixels.h"
#include "viewfiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QuiltTest : public ::testing::Test {
protected:
    // Small solid views of distinct colours; the quilt scales them to its blocks.
    QList<QString> views(unsigned int count, unsigned int width = 10, unsigned int height = 15) {
        // Names depend only on the index, so a second call in the same test overwrites the earlier
        // files. Callers must be done with one set before they ask for the next.
        QList<QString> files;
        for (unsigned int v = 0; v < count; ++v) {
            files << m_dir.filePath(QString("view%1.png").arg(v));
            EXPECT_TRUE(viewfiles::write(files.last(), width, height, viewfiles::solid(v)));
        }
        return files;
    }
    static std::unique_ptr<ImageProvider> provider(const QList<QString>& files) {
        return std::make_unique<FileImageProvider>(files, FileImageProvider::None);
    }
    // Holds the views for the whole test and deletes them with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(QuiltTest, ViewsFillTheBlocksRowByRowInEitherOrder) {
    struct Case {
        Quilt::Layout layout;
        unsigned int views;
        std::vector<std::pair<unsigned int, unsigned int>> corners; // top-left corner of view i's block
    };
    // Five rows of 150 pixels are 750 high, so from the bottom up view 0 starts at 4 x 150 = 600
    // and view 4, the first of the next row, at 450. The last case lists no corners and is checked
    // by colour alone.
    const Case cases[] = {
        {Quilt::TopDown, 7, {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {0, 150}, {100, 150}, {200, 150}}},
        {Quilt::BottomUp,
         7,
         {{0, 600}, {100, 600}, {200, 600}, {300, 600}, {0, 450}, {100, 450}, {200, 450}}},
        // More views than blocks: only the first 20 are used.
        {Quilt::TopDown, 23, {}},
    };
    for (const Case& c : cases) {
        const QList<QString> files = views(c.views);
        Quilt quilt(provider(files), c.layout, 5, 4, 100, 150);
        const Image image = quilt.generate();
        EXPECT_TRUE(quilt.errorString().isEmpty());
        ASSERT_EQ(image.getWidth(), 400u);
        ASSERT_EQ(image.getHeight(), 750u);
        EXPECT_DOUBLE_EQ(image.getXResolution(), 72.0);
        const CanvasPixels pixels(image);

        // The colour each block must hold: its view's, or black without one.
        std::vector<std::array<std::uint16_t, 3>> expected(20, {0, 0, 0});
        for (unsigned int i = 0; i < std::min(c.views, 20u); ++i) {
            const Window<unsigned int> block = quilt.block(i);
            if (i < c.corners.size()) {
                EXPECT_EQ(block.getX(), c.corners[i].first) << i;
                EXPECT_EQ(block.getY(), c.corners[i].second) << i;
            }
            // Turns a corner into a row-major index: from the bottom up, view 5 lies at (100,
            // 450), which gives 450 / 150 x 4 + 100 / 100 = 13. The pixel loop uses the same
            // formula.
            expected[block.getY() / 150 * 4 + block.getX() / 100] =
                viewfiles::quanta(viewfiles::solid(i)(0, 0));
        }
        // Counts every wrong pixel but reports only the first five, since a misplaced block alone
        // would give 15,000 messages.
        int failures = 0;
        for (unsigned int y = 0; y < 750; ++y) {
            for (unsigned int x = 0; x < 400; ++x) {
                if (pixels.at(x, y) != expected[y / 150 * 4 + x / 100] && ++failures <= 5)
                    ADD_FAILURE() << "layout " << c.layout << ", " << c.views << " views: pixel " << x << ","
                                  << y;
            }
        }
        EXPECT_EQ(failures, 0);
    }
}

TEST_F(QuiltTest, ReportsEachViewBeforeDrawingIt) {
    Quilt quilt(provider(views(10)), Quilt::TopDown, 2, 5, 4, 6);
    auto controller = std::make_shared<StatusController>();
    QList<Status> reports;
    // The lambda runs directly during generate, so the list is complete when that call returns.
    QObject::connect(controller.get(), &StatusController::status,
                     [&reports](const Status& s) { reports << s; });
    quilt.setStatusController(controller);
    quilt.generate();
    ASSERT_EQ(reports.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // Values run from 0 to 90: each report gives the share finished before its view is drawn,
        // so 100 is not among them.
        EXPECT_EQ(reports[i].getValue(), 10 * i);
        EXPECT_EQ(reports[i].getMessage(), QString("Processing image %1 of 10").arg(i + 1));
        EXPECT_EQ(reports[i].getDescription(), "Generating quilt");
        EXPECT_EQ(reports[i].getState(), Status::Running);
        EXPECT_TRUE(reports[i].isInterruptible());
    }
}

TEST_F(QuiltTest, AnUnreadableViewStopsTheQuilt) {
    QList<QString> files = views(3);
    // The order becomes view 0, the missing file, view 1, view 2, so the failure comes with one
    // view drawn and two waiting.
    files.insert(1, m_dir.filePath("missing.png"));
    Quilt quilt(provider(files), Quilt::TopDown, 2, 2, 10, 10);
    const Image image = quilt.generate();
    EXPECT_TRUE(
        quilt.errorString().startsWith("Cannot read view " + m_dir.filePath("missing.png") + ": cannot open"))
        << quilt.errorString().toStdString();
    // The view before it was drawn, nothing after it.
    const CanvasPixels pixels(image);
    EXPECT_EQ(pixels.at(5, 5), viewfiles::quanta(viewfiles::solid(0)(0, 0)));
    // With blocks of 10 x 10, this pixel lies in the second row, in the block meant for the view
    // after the missing one. Black shows that drawing stopped and did not skip ahead.
    EXPECT_EQ(pixels.at(5, 15), (std::array<std::uint16_t, 3>{0, 0, 0}));
}

} // namespace
