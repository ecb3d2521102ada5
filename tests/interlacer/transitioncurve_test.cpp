#include "interlacer/transitioncurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct CurvePoint {
    TransitionCurve::Type type;
    double weight;
    double x;
    double y;
};

constexpr auto Linear = TransitionCurve::PIECEWISE_LINEAR;
constexpr auto Smooth = TransitionCurve::RATIONAL_BEZIER;

TEST(TransitionCurveTest, ShapesWeightsByTypeAndWeight) {
    const CurvePoint points[] = {
        // Weight 1 is the identity for both types.
        {Linear, 1.0, 0.3, 0.3},
        {Smooth, 1.0, 0.77, 0.77},
        // Only the square of the weight counts.
        {Linear, -1.0, 0.42, 0.42},
        {Linear, -0.5, 0.5, 0.5},
        // Weight 0 is a step just right of one half.
        {Smooth, 0.0, 0.5, 0.0},
        {Smooth, 0.0, 0.5000001, 1.0},
        {Linear, 0.0, 0.2, 0.0},
        // A ramp 0.25 wide around one half.
        {Linear, 0.5, 0.375, 0.0},
        {Linear, 0.5, 0.2, 0.0},
        {Linear, 0.5, 0.4375, 0.25},
        {Linear, 0.5, 0.5, 0.5},
        {Linear, 0.5, 0.625, 1.0},
        {Linear, 0.5, 0.9, 1.0},
        // Weights above 1 keep the straight line on 0..1.
        {Linear, 2.0, 0.25, 0.25},
        // Outside the sampled keys the end values hold.
        {Linear, 0.5, -3.0, 0.0},
        {Linear, 0.5, 7.0, 1.0},
        {Smooth, 0.5, -1.0, 0.0},
        {Smooth, 0.5, 2.0, 1.0},
        // The first split point of the smooth curve.
        {Smooth, 0.5, 0.5, 0.5},
    };
    for (const CurvePoint& p : points) {
        const TransitionCurve curve(p.type, p.weight);
        EXPECT_NEAR(curve.getY(p.x), p.y, 1e-12)
            << "type " << p.type << " weight " << p.weight << " x " << p.x;
    }
}

TEST(TransitionCurveTest, SampledPointsOfTheSpecialWeights) {
    using Plot = std::map<double, double>;
    EXPECT_EQ(TransitionCurve(Smooth, 1.0).getPlot(), (Plot{{0.0, 0.0}, {1.0, 1.0}}));
    EXPECT_EQ(
        TransitionCurve(Smooth, 0.0).getPlot(),
        (Plot{{0.0, 0.0}, {0.5, 0.0}, {0.5 + std::numeric_limits<double>::epsilon(), 1.0}, {1.0, 1.0}}));
    EXPECT_EQ(TransitionCurve(Linear, 2.0).getPlot(),
              (Plot{{-1.5, 0.0}, {0.0, 0.0}, {1.0, 1.0}, {2.5, 1.0}}));

    // Changing type or weight rebuilds the points from scratch.
    TransitionCurve curve(Linear, 0.5);
    curve.setWeight(1.0);
    EXPECT_EQ(curve.getPlot(), (Plot{{0.0, 0.0}, {1.0, 1.0}}));
    curve.setWeight(0.5);
    curve.setType(Smooth);
    EXPECT_GT(curve.getPlot().size(), 4u);
    EXPECT_EQ(curve.type(), Smooth);
    EXPECT_EQ(curve.weight(), 0.5);
}

TEST(TransitionCurveTest, SmoothCurveIsMonotoneSymmetricAndBounded) {
    for (double weight : {0.1, 0.5, 0.85}) {
        const TransitionCurve curve(Smooth, weight);
        const auto plot = curve.getPlot();
        EXPECT_LE(plot.size(), 2049u);
        double previous = -1.0;
        for (const auto& [x, y] : plot) {
            EXPECT_GE(y, previous) << "weight " << weight << " x " << x;
            EXPECT_GE(y, 0.0);
            EXPECT_LE(y, 1.0);
            previous = y;
        }
        for (double x = 0.0; x <= 1.0; x += 0.0625)
            EXPECT_NEAR(curve.getY(x) + curve.getY(1.0 - x), 1.0, 1e-3) << "weight " << weight << " x " << x;
    }
    // A lower weight gives a steeper step.
    EXPECT_LT(TransitionCurve(Smooth, 0.1).getY(0.4), TransitionCurve(Smooth, 0.85).getY(0.4));
}

TEST(TransitionCurveTest, WeightsThatCancelInTheSubdivisionKeepTheMapUsable) {
    // w2 = 1.5 makes a blend's weights sum to zero.
    const TransitionCurve curve(Smooth, std::sqrt(1.5));
    for (const auto& [x, y] : curve.getPlot()) {
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_TRUE(std::isfinite(y));
    }
    EXPECT_TRUE(std::isfinite(curve.getY(0.3)));
}

// The shaped weights of one ray's views add up to its raw weights, so that
// no ray of the print is left dark or lit twice.
TEST(TransitionCurveTest, ShapedWeightsOfARayAddUpToItsRawWeights) {
    const double nearStep = (10 - 9.999999) / 10;
    struct Case {
        const char* name;
        TransitionCurve::Type type;
        double weight;
        std::vector<double> raw;
        std::vector<double> shaped; // empty: only the total is known
    };
    const Case cases[] = {
        {"straight", Linear, 1.0, {0.3, 0.7}, {0.3, 0.7}},
        {"ramp that adds up", Linear, 0.5, {0, 0.45, 0.55}, {0, 0.3, 0.7}},
        {"step", Smooth, 0.0, {0.3, 0.7}, {0, 1}},
        {"step, a tie goes to the first", Smooth, 0.0, {0.5, 0.5}, {1, 0}},
        {"step, a tie between later views", Linear, 0.0, {0, 0, 0.5, 0.5, 0}, {0, 0, 1, 0, 0}},
        {"step, a tie of a smaller total", Smooth, 0.0, {0.25, 0.25}, {0.5, 0}},
        {"step, a hair off the tie", Smooth, 0.0, {0.4999999, 0.5000001}, {0, 1}},
        {"next to the step, linear", Linear, nearStep, {0.5, 0.5}, {0.5, 0.5}},
        {"next to the step, smooth", Smooth, nearStep, {0.5, 0.5}, {0.5, 0.5}},
        {"next to the step, off the middle", Smooth, nearStep, {0.4999999999, 0.5000000001}, {}},
        {"smooth", Smooth, 0.5, {0.2, 0.8}, {}},
        {"no view", Smooth, 0.0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> weights = c.raw;
        TransitionCurve(c.type, c.weight).shape(weights);
        double rawTotal = 0.0, total = 0.0;
        for (std::size_t v = 0; v < weights.size(); ++v) {
            rawTotal += c.raw[v];
            total += weights[v];
            EXPECT_GE(weights[v], 0.0);
            if (!c.shaped.empty()) {
                EXPECT_NEAR(weights[v], c.shaped[v], 1e-12) << "view " << v;
            }
        }
        EXPECT_NEAR(total, rawTotal, 1e-12);
    }
    // Where the curve's own values add up they are kept as they are.
    std::vector<double> straight{0.1, 0.2, 0.7};
    TransitionCurve(Linear, 1.0).shape(straight);
    EXPECT_EQ(straight, (std::vector<double>{0.1, 0.2, 0.7}));
}

TEST(TransitionCurveTest, FlatnessAndInterpolation) {
    EXPECT_TRUE(TransitionCurve::isFlat(0, 0, 1, 0, 2, 0, 3, 0));
    EXPECT_FALSE(TransitionCurve::isFlat(0, 0, 0.5, 0, 0.5, 1, 1, 1));
    const TransitionCurve curve(Linear, 1.0);
    const std::map<double, double> points{{0.0, 1.0}, {2.0, 3.0}};
    EXPECT_DOUBLE_EQ(curve.interpolate(points, 1.0), 2.0);
    EXPECT_DOUBLE_EQ(curve.interpolate(points, 5.0), 3.0);
}

} // namespace
