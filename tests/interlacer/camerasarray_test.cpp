#include "interlacer/camerasarray.h"

#include "interlacer/pixelsubdivisionmatrix.h"
#include "interlacer/stereoutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

Ray vertical(double x) { return Ray(Point(x, 0, 0), Direction(0, 0, 1), 0, INFINITY); }

TEST(CamerasArrayTest, TentsOverTheCamerasRepeatWithTheStereoBase) {
    // Distance 10 and 2 atan(1/2): stereo base 10, four cameras 2.5 apart.
    CamerasArray cameras(CamerasArray::Data{4, 0.9272952180016122, 10.0, 0});
    cameras.setOffset(1.0);
    const double base = 10.0, u = 2.5;
    EXPECT_NEAR(cameras.stereoBase(), base, 1e-12);
    for (std::uint16_t v = 0; v < 4; ++v) {
        const double camera = 1.0 - base / 2 + (v + 0.5) * u;
        for (double shift : {0.0, base, -2 * base}) {
            EXPECT_NEAR(cameras.imageWeight(v, vertical(camera + shift)), 1.0, 1e-12) << "view " << v;
            EXPECT_NEAR(cameras.imageWeight(v, vertical(camera + shift + u / 4)), 0.75, 1e-12);
            EXPECT_NEAR(cameras.imageWeight((v + 1) % 4, vertical(camera + shift + u / 4)), 0.25, 1e-12);
            EXPECT_NEAR(cameras.imageWeight((v + 2) % 4, vertical(camera + shift)), 0.0, 1e-12);
        }
    }
    // Adjacent tents add up to 1 everywhere.
    for (double x = -7.0; x < 7.0; x += 0.37) {
        double sum = 0.0;
        for (std::uint16_t v = 0; v < 4; ++v)
            sum += cameras.imageWeight(v, vertical(x));
        EXPECT_NEAR(sum, 1.0, 1e-12) << "x " << x;
    }
}

TEST(CamerasArrayTest, SideViewsHandTheirZonesToTheEndViews) {
    CamerasArray cameras(CamerasArray::Data{8, 0.9272952180016122, 10.0, 2});
    for (double x = -5.0; x < 5.0; x += 0.173) {
        double sum = 0.0;
        for (std::uint16_t v = 0; v < 8; ++v) {
            const double w = cameras.imageWeight(v, vertical(x));
            if (v < 2 || v >= 6) {
                EXPECT_EQ(w, 0.0) << "side view " << v;
            }
            sum += w;
        }
        EXPECT_NEAR(sum, 1.0, 1e-12) << "x " << x;
    }
}

TEST(CamerasArrayTest, ASingleActiveViewIsSeenEverywhere) {
    struct Case {
        std::uint16_t views;
        std::uint16_t side;
        std::uint16_t active;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{5, 2, 2}, Case{3, 1, 1}}) {
        CamerasArray cameras(CamerasArray::Data{c.views, 0.9272952180016122, 10.0, c.side});
        for (double x = -6.0; x < 6.0; x += 0.61)
            EXPECT_EQ(cameras.imageWeight(c.active, vertical(x)), 1.0) << c.views << " views, x " << x;
    }
}

TEST(CamerasArrayTest, RaysMeetTheCameraPlaneAtTheViewingDistance) {
    CamerasArray cameras(CamerasArray::Data{4, 0.9272952180016122, 10.0, 0});
    // From x = 0 towards +x: at z = 10 the ray is at x = 1.25, the camera of view 2.
    EXPECT_NEAR(cameras.imageWeight(2, Ray(Point(0, 0, 0), Direction(0.125, 0, 1), 0, INFINITY)), 1.0, 1e-12);
    // A ray parallel to the plane counts at its origin.
    EXPECT_NEAR(cameras.imageWeight(1, Ray(Point(-1.25, 0, 0), Direction(1, 0, 0), 0, INFINITY)), 1.0, 1e-12);
    // A scaled array moves the plane and the cameras with it.
    cameras.setScale(2.0);
    EXPECT_NEAR(cameras.imageWeight(2, Ray(Point(0, 0, 0), Direction(0.125, 0, 1), 0, INFINITY)), 1.0, 1e-12);
}

TEST(StereoUtilsTest, Formulas) {
    EXPECT_NEAR(StereoUtils::simplifiedStereoBase(std::numbers::pi / 2, 3.0), 6.0, 1e-12);
    EXPECT_NEAR(StereoUtils::stereoBase(2.0, std::numbers::pi / 2, 4.0, 8.0), 1.0 * 2.0 + 16.0, 1e-12);
    EXPECT_EQ(StereoUtils::stereoBase(2.0, 1.0, 0.0, 8.0), 0.0);
    EXPECT_NEAR(StereoUtils::lenticularDepthOfField(60.0, 720.0, std::numbers::pi / 2), 720.0 / 3600.0,
                1e-12);
}

TEST(PixelSubdivisionMatrixTest, CutsAPixelIntoEqualSubPixels) {
    const Rectangle pixel(1.0, 2.0, 0.4, 0.2);
    PixelSubdivisionMatrix whole(1, 1);
    whole.subdividePixel(pixel);
    EXPECT_EQ(whole.getSize(), 1);
    EXPECT_DOUBLE_EQ(whole.getSubPixelDimensions(0).m_width, 0.4);

    PixelSubdivisionMatrix strips(1, 4);
    strips.subdividePixel(pixel);
    ASSERT_EQ(strips.getSize(), 4);
    for (std::uint8_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(strips.getSubPixelDimensions(i).m_x, 1.0 + i * 0.1);
        EXPECT_DOUBLE_EQ(strips.getSubPixelDimensions(i).m_width, 0.1);
        EXPECT_DOUBLE_EQ(strips.getSubPixelDimensions(i).m_height, 0.2);
    }
    PixelSubdivisionMatrix grid(2, 3);
    grid.subdividePixel(pixel);
    EXPECT_DOUBLE_EQ(grid.getSubPixelDimensions(5).m_y, 2.1);
    EXPECT_NEAR(grid.getSubPixelDimensions(5).m_x, 1.0 + 2 * 0.4 / 3, 1e-15);

    // The count is 8-bit: a larger request keeps what fits.
    EXPECT_EQ(PixelSubdivisionMatrix(2, 200).getSize(), 254);
}

} // namespace
