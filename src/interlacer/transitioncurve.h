#pragma once

#include <map>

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
