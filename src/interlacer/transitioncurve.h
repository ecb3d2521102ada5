#pragma once

#include <map>
#include <span>

// Shapes a view weight in 0..1: the identity for weight 1, a step for weight 0,
// and in between a rational Bezier S-curve or a linear ramp. The curve is
// sampled once per change of type or weight and then looked up piecewise
// linearly, so getY is cheap enough for every sub-pixel of a print.
class TransitionCurve {
public:
    enum Type : int { RATIONAL_BEZIER = 0, PIECEWISE_LINEAR = 1 };

    TransitionCurve(Type type, double weight);

    void setWeight(double weight);
    void setType(Type type);
    double weight() const { return m_weight; }
    Type type() const { return m_type; }

    double getY(double x) const;
    // Shapes the raw weights of every view for one ray, in place, so that
    // they still add up to the raw total: a ray that the curve gives to no
    // view (a tie at the step) goes whole to the view with the larger raw
    // weight, the first of equal ones; any other total is scaled to the raw
    // one. Where the shaped weights already add up they stay as they are.
    void shape(std::span<double> weights) const;
    std::map<double, double> getPlot() const { return m_points; }
    double interpolate(const std::map<double, double>& points, double x) const;

    static bool isFlat(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4);
    void rbezier4(double x1, double y1, double w1, double x2, double y2, double w2, double x3, double y3,
                  double w3, double x4, double y4, double w4, int depth);

private:
    void initialize();

    Type m_type;
    std::map<double, double> m_points;
    double m_weight;
    double m_weightSquared = 1.0;
};
