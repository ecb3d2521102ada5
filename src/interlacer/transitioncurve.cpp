#include "interlacer/transitioncurve.h"

#include <cmath>
#include <limits>

TransitionCurve::TransitionCurve(Type type, double weight)
    : m_type(type)
    , m_weight(weight) {
    initialize();
}

void TransitionCurve::setWeight(double weight) {
    m_weight = weight;
    initialize();
}

void TransitionCurve::setType(Type type) {
    m_type = type;
    initialize();
}

void TransitionCurve::initialize() {
    const double w2 = m_weight * m_weight;
    m_weightSquared = w2;
    m_points.clear();
    m_points.emplace(0.0, 0.0);
    m_points.emplace(1.0, 1.0);
    if (w2 == 0.0) {
        m_points.emplace(0.5, 0.0);
        m_points.emplace(0.5 + std::numeric_limits<double>::epsilon(), 1.0);
        return;
    }
    if (w2 == 1.0)
        return;
    if (m_type == PIECEWISE_LINEAR) {
        m_points.emplace((1.0 - w2) / 2.0, 0.0);
        m_points.emplace((1.0 + w2) / 2.0, 1.0);
        return;
    }
    rbezier4(0.0, 0.0, w2, 0.5, 0.0, 1.0 - w2, 0.5, 1.0, 1.0 - w2, 1.0, 1.0, w2, 10);
}

double TransitionCurve::getY(double x) const {
    if (m_weightSquared == 0.0)
        return x <= 0.5 ? 0.0 : 1.0;
    return interpolate(m_points, x);
}

void TransitionCurve::shape(std::span<double> weights) const {
    double rawTotal = 0.0, shapedTotal = 0.0, strongestRaw = 0.0;
    std::size_t strongest = 0;
    for (std::size_t v = 0; v < weights.size(); ++v) {
        const double raw = weights[v] > 0.0 ? weights[v] : 0.0;
        if (raw > strongestRaw) {
            strongestRaw = raw;
            strongest = v;
        }
        rawTotal += raw;
        const double shaped = raw > 0.0 ? getY(raw) : 0.0;
        weights[v] = shaped > 0.0 ? shaped : 0.0;
        shapedTotal += weights[v];
    }
    if (shapedTotal == rawTotal)
        return;
    if (!(shapedTotal > 0.0)) {
        weights[strongest] = rawTotal;
        return;
    }
    // Divided first: a total of a few denormals would overflow the ratio.
    for (double& weight : weights)
        weight = weight / shapedTotal * rawTotal;
}

double TransitionCurve::interpolate(const std::map<double, double>& points, double x) const {
    if (points.empty())
        return x;
    const auto upper = points.upper_bound(x);
    if (upper == points.end())
        return std::prev(upper)->second;
    if (upper == points.begin())
        return upper->second;
    const auto lower = std::prev(upper);
    return (upper->second - lower->second) * (x - lower->first) / (upper->first - lower->first) +
           lower->second;
}

bool TransitionCurve::isFlat(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                             double y4) {
    const double dx = x4 - x1;
    const double dy = y4 - y1;
    const double d = std::abs((y2 - y1) * dx - (x2 - x1) * dy) + std::abs((y3 - y1) * dx - (x3 - x1) * dy);
    return (dx * dx + dy * dy) * 0.0001 > d * d;
}

namespace {
struct WeightedPoint {
    double x;
    double y;
    double w;
};

// One step of de Casteljau's construction in homogeneous coordinates.
WeightedPoint blend(const WeightedPoint& a, const WeightedPoint& b) {
    const double sum = a.w + b.w;
    return {(a.w * a.x + b.w * b.x) / sum, (a.w * a.y + b.w * b.y) / sum, sum / 2.0};
}
} // namespace

void TransitionCurve::rbezier4(double x1, double y1, double w1, double x2, double y2, double w2, double x3,
                               double y3, double w3, double x4, double y4, double w4, int depth) {
    const WeightedPoint p1{x1, y1, w1}, p2{x2, y2, w2}, p3{x3, y3, w3}, p4{x4, y4, w4};
    const WeightedPoint m12 = blend(p1, p2), m23 = blend(p2, p3), m34 = blend(p3, p4);
    const WeightedPoint m123 = blend(m12, m23), m234 = blend(m23, m34);
    const WeightedPoint c = blend(m123, m234);
    // Weights above 1 can cancel in a blend; a point at infinity would corrupt the map's order.
    if (!std::isfinite(c.x) || !std::isfinite(c.y))
        return;
    m_points.emplace(c.x, c.y);
    if (isFlat(x1, y1, x2, y2, x3, y3, x4, y4) || depth <= 0)
        return;
    rbezier4(p1.x, p1.y, p1.w, m12.x, m12.y, m12.w, m123.x, m123.y, m123.w, c.x, c.y, c.w, depth - 1);
    rbezier4(c.x, c.y, c.w, m234.x, m234.y, m234.w, m34.x, m34.y, m34.w, p4.x, p4.y, p4.w, depth - 1);
}
