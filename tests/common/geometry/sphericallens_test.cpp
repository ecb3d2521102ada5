/*
 * Checks rays and planes, the refraction of light at a spherical lens surface, the lens computed
 * for a given angle of view, and the helpers that lay out a lens sheet. The lens tests work in the
 * y-z cross section, with the lens apex at the origin and light running along z. Expected values
 * come from formulas worked out beside the call, from rounded tables with a matching tolerance, or
 * from feeding one function's result to another.
 */
#include "common/geometry/lensutils.h"
#include "common/geometry/plane.h"
#include "common/geometry/sphericallens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
// Gives radians, the unit in which the lens functions take their angles.
double degrees(double value) { return value * std::numbers::pi / 180.0; }
} // namespace

TEST(RayTest, ConstructionEvaluationAndAssignment) {
    // The direction is the plain difference of the two points, not scaled to length one: (2, 4, 7)
    // - (1, 2, 3) = (1, 2, 4). Parameter 2 then gives (1 + 2, 2 + 4, 3 + 8) = (3, 6, 11).
    const Ray fromVector(Vector(Point(1, 2, 3), Point(2, 4, 7)), 0.5, 9.0);
    EXPECT_EQ(fromVector.origin, Point(1, 2, 3));
    EXPECT_EQ(fromVector.direction, Direction(1, 2, 4));
    EXPECT_EQ(fromVector(2.0), Point(3, 6, 11));

    // Assignment takes the line but keeps the target's parameter range.
    Ray target(Point(0, 0, 0), Direction(0, 0, 1), -1.0, 1.0);
    target = fromVector;
    EXPECT_EQ(target.origin, Point(1, 2, 3));
    EXPECT_EQ(target.direction, Direction(1, 2, 4));
    EXPECT_EQ(target.tMin, -1.0);
    EXPECT_EQ(target.tMax, 1.0);

    const Plane plane(Point(0, 0, 5), Direction(0, 0, 1));
    EXPECT_EQ(plane.point, Point(0, 0, 5));
    EXPECT_EQ(plane.normal, Direction(0, 0, 1));
}

TEST(SphericalLensTest, TransmittedRayBendsTowardsTheAxis) {
    // A ray on the axis meets the surface head-on and is not bent.
    const Ray axis = SphericalLens::transmittedRay(0.03, 1.57, 0.0, 0.0);
    EXPECT_EQ(axis.origin, Point(0, 0, 0));
    EXPECT_EQ(axis.direction, Direction(0, 0, 1));
    EXPECT_EQ(axis.tMin, 0.0);
    EXPECT_TRUE(std::isinf(axis.tMax));

    // Entry at half the radius: incidence 30 degrees, refraction asin(0.5 / n).
    const double r = 0.04;
    const double n = 1.5;
    const Ray ray = SphericalLens::transmittedRay(r, n, 0.0, r / 2.0);
    // With n = 1.5 the refraction angle is asin(1/3), about 19.5 degrees, so the ray turns by
    // about 10.5 degrees.
    const double deviation = degrees(30.0) - std::asin(0.5 / n);
    EXPECT_NEAR(ray.origin.y, r / 2.0, 1e-15);
    // The depth of the curved surface at that height, measured from the apex: 0.04 - 0.04 *
    // sqrt(0.75), about 0.0054.
    EXPECT_NEAR(ray.origin.z, r - std::sqrt(r * r - r * r / 4.0), 1e-15);
    // Negative because the ray enters above the axis and is bent down to it.
    EXPECT_NEAR(ray.direction.y, -std::sin(deviation), 1e-12);
    EXPECT_NEAR(ray.direction.z, std::cos(deviation), 1e-12);
    EXPECT_EQ(ray.direction.x, 0.0);

    // Symmetric entries cross on the axis.
    const Ray mirrored = SphericalLens::transmittedRay(r, n, 0.0, -r / 2.0);
    const Point crossing = SphericalLens::intersect(ray, mirrored);
    EXPECT_NEAR(crossing.y, 0.0, 1e-12);
    // The centre of curvature lies at z = r = 0.04; the rays cross well behind it, at about 0.113.
    EXPECT_GT(crossing.z, r);
}

TEST(SphericalLensTest, IntersectInTheCrossSection) {
    const Ray r1(Point(0, 0, 0), Direction(0, 1, 1), 0, 1);
    const Ray r2(Point(0, 4, 0), Direction(0, -1, 1), 0, 1);
    // Both rays reach (0, 2, 2) at parameter 2, outside their range of 0 to 1, so they are
    // intersected as whole lines.
    EXPECT_EQ(SphericalLens::intersect(r1, r2), Point(0, 2, 2));
}

TEST(SphericalLensTest, LensWithOptimalFocusOnBackPlane) {
    struct Case {
        double lensSize;
        double thickness;
        double radius;
    };
    const Case cases[] = {{1.0 / 28.0, 0.0863, 0.0329}, {1.0 / 20.0, 0.1208, 0.0461}};
    const double angle = degrees(37.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lensSize);
        const SphericalLens lens = SphericalLens::lensWithOptimalFocusOnBackPlane(1.57, angle, c.lensSize);
        // The table's figures are rounded to four decimals, hence the wide tolerance here and on
        // the next line.
        EXPECT_NEAR(lens.thickness(), c.thickness, 5e-4);
        EXPECT_NEAR(lens.radiusOfCurvature(), c.radius, 5e-4);
        EXPECT_DOUBLE_EQ(lens.lensSize(), c.lensSize);
        EXPECT_DOUBLE_EQ(lens.refractiveIndex(), 1.57);
        EXPECT_DOUBLE_EQ(lens.angleOfView(), angle);
        // One lens width on the back plane subtends the angle of view at the centre.
        const double backDistance = lens.thickness() - lens.radiusOfCurvature();
        EXPECT_NEAR(std::tan(angle / 2.0), c.lensSize / 2.0 / backDistance, 1e-9);
        // The best focus of the lens found lies on that plane.
        const glm::dvec2 focus = SphericalLens::optimalFocus(lens.radiusOfCurvature(), 1.57, c.lensSize);
        EXPECT_NEAR(focus.x, lens.thickness(), 1e-6);
    }
}

TEST(SphericalLensTest, CellAndLensSizesAreInverse) {
    struct Case {
        double angle;
        double cellSize;
        double viewingDistance;
    };
    const Case cases[] = {
        {degrees(37.0), 1.0 / 28.0, 10.0}, {degrees(20.0), 1.0 / 60.0, 24.0}, {degrees(50), 0.1, 3.0}};
    for (const Case& c : cases) {
        const double lensSize = SphericalLens::toLensSize(c.angle, c.cellSize, c.viewingDistance);
        EXPECT_LT(lensSize, c.cellSize);
        EXPECT_NEAR(SphericalLens::toCellSize(c.angle, lensSize, c.viewingDistance), c.cellSize, 1e-12);
        const SphericalLens lens =
            SphericalLens::lensWithOptimalFocusOnBackPlane(1.57, c.angle, c.cellSize, c.viewingDistance);
        // With a viewing distance given, the third argument is taken as the cell size and turned
        // into a lens size first.
        EXPECT_NEAR(lens.lensSize(), lensSize, 1e-15);
    }
}

TEST(LensUtilsTest, SheetStartAndOddLensCount) {
    struct Case {
        double width, pitch, start;
        unsigned count;
    };
    // The count is odd, so one lens is centred on 0 and the start is -count * pitch / 2. A width
    // of 13 at pitch 4 needs four lenses, which becomes five, starting at -10. The count stops at
    // 65535, and a pitch of zero or less gives one lens starting at 0.
    const Case cases[] = {{8, 4, -6, 3},         {9, 4, -6, 3}, {12, 4, -6, 3},
                          {13, 4, -10, 5},       {4, 4, -2, 1}, {0.5, 1.0 / 28.0, -7.5 / 28.0, 15},
                          {1e9, 1e-3, 0, 65535}, {10, 0, 0, 1}, {10, -1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " / " << c.pitch);
        const auto [start, count] = LensUtils::sheetStartAndLensCount(c.width, c.pitch);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(count % 2, 1u);
        // The start of 0 in the capped row is not an expected value, so it is not compared.
        if (c.count < 65535) {
            EXPECT_NEAR(start, c.start, 1e-12);
        }
    }
}

TEST(LensUtilsTest, NonFlippingAngle) {
    const double angle = degrees(37.0);
    struct Case {
        unsigned n, k;
        double expected;
    };
    // The factor in the last two rows is (n - 1 - 2k) / n: 9/10 for k = 0 and 5/10 for k = 2. It
    // is 0 for 3 and 1 and would be -1/4 for 4 and 2; the angle is 0 in both, as it is for n = 0,
    // where there is nothing to divide by.
    const Case cases[] = {
        {1, 0, 0.0},
        {3, 1, 0.0},
        {4, 2, 0.0},
        {0, 0, 0.0},
        {10, 0, 0.8 * 2 * std::atan(0.9 * std::tan(angle / 2))},
        {10, 2, 0.8 * 2 * std::atan(0.5 * std::tan(angle / 2))},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LensUtils::nonFlippingAngle(angle, c.n, c.k), c.expected, 1e-15) << c.n << " " << c.k;
}
