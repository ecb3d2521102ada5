#include "interlacer/sharedrowcanvas.h"

#include "interlacer/mechanicalpitchtest.h"
#include "interlacer/opticalpitchtest.h"

#include "canvaspixels.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool samePixels(const Image& a, const Image& b) {
    const CanvasPixels pa(a), pb(b);
    if (!pa.isValid() || !pb.isValid() || pa.width() != pb.width() || pa.height() != pb.height())
        return false;
    for (unsigned int y = 0; y < pa.height(); ++y) {
        if (!std::equal(pa.row(y), pa.row(y) + pa.width() * 3, pb.row(y)))
            return false;
    }
    return true;
}

TEST(SharedRowCanvasTest, DrawsAsAFullCanvasDoesAndSharesRepeatedRows) {
    Image patch(5, 6);
    for (unsigned int y = 0; y < 6; ++y)
        for (unsigned int x = 0; x < 5; ++x)
            patch.setColor(x, y, Color{x / 4.0, y < 3 ? 0.25 : 0.75, 0.5});
    Image row(7, 1);
    for (unsigned int x = 0; x < 7; ++x)
        row.setColor(x, 0, Color{1.0 - x / 7.0, x / 7.0, 0.1});
    using Draw = std::function<void(Canvas&)>;
    const Draw steps[] = {
        [](Canvas& c) { c.setColor(Color{1, 1, 1}); },
        [](Canvas& c) { c.setColor(Window<unsigned int>(2, 3, 10, 300), Color{0, 0.5, 1}); },
        [&row](Canvas& c) { c.compositeStretched(row, 4, 10, 600, nullptr); }, // clipped at the bottom
        [&patch](Canvas& c) { c.composite(patch, 15, 100); },
        [&patch](Canvas& c) { c.composite(patch, 17, 103); }, // over the same rows again
        [](Canvas& c) { c.setColor(3, 200, Color{0.2, 0.4, 0.6}); },
        [&patch](Canvas& c) { c.composite(patch, 18, 597); }, // clipped at the corner
    };
    Canvas full(20, 600, 100, 100);
    SharedRowCanvas shared(20, 600, 100, 100);
    for (const Draw& step : steps) {
        step(full);
        step(shared);
        ASSERT_TRUE(samePixels(full, shared));
    }
    EXPECT_EQ(shared.getColor(3, 200), full.getColor(3, 200));
    EXPECT_EQ(shared.getXResolution(), 100.0);
    // Bands of one colour, the stretched row, the two patches' rows and one pixel.
    EXPECT_LT(shared.distinctRows(), 30u);
}

TEST(SharedRowCanvasTest, PitchTestsComeOutAsOnAFullCanvas) {
    using Generate = std::function<bool(Canvas&)>;
    const Generate tests[] = {
        [](Canvas& c) { return MechanicalPitchTest(1 / 20.0, 1 / 19.5).generate(c); },
        [](Canvas& c) { return OpticalPitchTest(12, 1 / 20.0, 1 / 19.5, ColorImageType::COLOR).generate(c); },
    };
    for (const Generate& generate : tests) {
        Canvas full(200, 102, 100, 100);
        SharedRowCanvas shared(200, 102, 100, 100);
        ASSERT_TRUE(generate(full));
        ASSERT_TRUE(generate(shared));
        EXPECT_TRUE(samePixels(full, shared));
        EXPECT_LT(shared.distinctRows(), 102u / 2);

        QTemporaryDir dir;
        ASSERT_TRUE(shared.save(dir.filePath("test.png"), nullptr));
        const QImage saved(dir.filePath("test.png"), "PNG");
        EXPECT_EQ(saved.height(), 102);
        EXPECT_EQ(saved.dotsPerMeterX(), 3937);
    }
}

} // namespace
