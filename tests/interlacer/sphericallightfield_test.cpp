#include "interlacer/sphericallightfield.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

SphericalLightField field(double cellSize = 0.04, double distance = 10.0) {
    return SphericalLightField(SphericalLightField::Data{cellSize, 0.9272952180016122, distance});
}

TEST(SphericalLightFieldTest, CellsAreTheLensesProjectedFromTheViewingPoint) {
    const SphericalLightField f = field();
    const double k = f.lensCenterDistance() / f.interlacingDistance();
    EXPECT_NEAR(f.lensCenterDistance(), 10.0 * 0.04 / (2 * 10.0 * 0.5 + 0.04), 1e-15);
    EXPECT_NEAR(f.lensSize(), (1 - k) * 0.04, 1e-15);

    SphericalLightField moved = field();
    moved.setViewingPoint(0.7, 123.0, 10.0);
    EXPECT_DOUBLE_EQ(moved.viewpointOffset(), 0.7);
    EXPECT_NEAR(moved.cellOffset(), -k * 0.7 / (1 - k), 1e-15);
    moved.setLensOffset(0.01, 0.0);
    EXPECT_NEAR(moved.cellOffset(), (0.01 - k * 0.7) / (1 - k), 1e-15);
    moved.setCellOffset(0.02, 0.0);
    EXPECT_NEAR(moved.lensOffset(), 0.02 * (1 - k) + k * 0.7, 1e-15);

    // A nearer viewer keeps the lenses and widens the cells.
    moved.setViewingPoint(0.0, 0.0, 5.0);
    const double k5 = moved.lensCenterDistance() / 5.0;
    EXPECT_NEAR(moved.cellSize(), f.lensSize() / (1 - k5), 1e-15);
}

TEST(SphericalLightFieldTest, RaysPassThroughTheLensAboveTheirCell) {
    const SphericalLightField f = field();
    const double k = f.lensCenterDistance() / f.interlacingDistance();
    struct Case {
        double x;
        double expectedDirectionX;
    };
    const Case cases[] = {
        {0.0, 0.0},               // centre of cell 0: straight up
        {0.08, -k * 0.08},        // centre of cell 2
        {-0.12, k * 0.12},        // centre of cell -3
        {0.01, -0.01},            // inside cell 0: towards the lens centre at 0
        {0.02, 0.04 * (1 - k) - 0.02}, // on an edge: halves round away from zero, to cell 1
    };
    for (const Case& c : cases) {
        const Ray ray = f.ray(c.x, 99.0);
        EXPECT_NEAR(ray.direction.x, c.expectedDirectionX, 1e-15) << "x " << c.x;
        EXPECT_DOUBLE_EQ(ray.direction.z, f.lensCenterDistance());
        EXPECT_EQ(ray.origin, Point(c.x, 0.0, 0.0));
        EXPECT_TRUE(std::isinf(ray.tMax));
    }
}

TEST(SphericalLightFieldTest, SplitCutsAPixelOnceAtTheCellEdge) {
    const SphericalLightField f = field();
    struct Case {
        Rectangle pixel;
        int pieces;
        double firstArea;
    };
    const Case cases[] = {
        {Rectangle(0.001, 0.0, 0.01, 2.0), 1, 0.02},  // inside cell 0
        {Rectangle(0.015, 1.0, 0.01, 2.0), 2, 0.01},  // straddles the edge at 0.02
        {Rectangle(0.02, 0.0, 0.01, 1.0), 1, 0.01},   // starts on the edge: one piece in cell 1
        {Rectangle(-0.05, 0.0, 0.1, 1.0), 2, 0.03},   // wider than a cell: still one cut
    };
    for (const Case& c : cases) {
        const PixelPartitions pieces = f.split(c.pixel);
        ASSERT_EQ(pieces.size(), c.pieces) << "x " << c.pixel.m_x;
        EXPECT_NEAR(pieces[0].getArea(), c.firstArea, 1e-15);
        double total = 0.0;
        for (const PixelPartition& piece : pieces) {
            total += piece.getArea();
            EXPECT_DOUBLE_EQ(piece.getCenter().y, c.pixel.m_y + c.pixel.m_height / 2);
        }
        EXPECT_NEAR(total, c.pixel.getArea(), 1e-15);
    }
    const PixelPartitions straddling = f.split(Rectangle(0.015, 1.0, 0.01, 2.0));
    EXPECT_NEAR(straddling[0].getCenter().x, 0.0175, 1e-15);
    EXPECT_NEAR(straddling[1].getCenter().x, 0.0225, 1e-15);
}

} // namespace
