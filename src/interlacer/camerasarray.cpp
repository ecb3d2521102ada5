#include "interlacer/camerasarray.h"

#include "interlacer/stereoutils.h"

#include "common/geometry/plane.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

CamerasArray::CamerasArray(Data&& data)
    : m_data(data)
    , m_stereoBase(StereoUtils::simplifiedStereoBase(data.angleOfView, data.distance)) {}

double CamerasArray::imageWeight(std::uint16_t view, const Ray& ray) const {
    const Plane cameras(Point(0.0, 0.0, m_scale * m_data.distance), Direction(0.0, 0.0, -1.0));
    const double denominator = glm::dot(cameras.normal, ray.direction);
    double t = 0.0;
    if (std::abs(denominator) > std::numeric_limits<double>::epsilon())
        t = std::max(0.0, glm::dot(cameras.point - ray.origin, cameras.normal) / denominator);
    const double hitX = ray(t).x;

    const int n = m_data.viewCount, s = m_data.sideViews, v = view;
    if (v < s || v >= n - s)
        return 0.0;
    // The only active view has no neighbour to share its zones with.
    if (v == s && v == n - s - 1)
        return 1.0;

    const double base = m_scale * m_stereoBase;
    const double spacing = base / n;
    double left = spacing, right = spacing;
    if (v == s)
        left = (2 * s + 1) * spacing;
    else if (v == n - s - 1)
        right = (2 * s + 1) * spacing;

    const double period = std::abs(base);
    double q = hitX - m_offset - base / 2.0 - (v + 0.5) * spacing - base / 2.0;
    q -= period * std::floor(q / period);
    const double o = q - base / 2.0;
    // An end view's widened half can reach past half a period; its tent is
    // then also met from the neighbouring period, else a band between the
    // end views would stay dark.
    const auto tent = [left, right](double offset) {
        return offset < 0.0 ? 1.0 - std::abs(offset / left) : 1.0 - std::abs(offset / right);
    };
    double weight = tent(o);
    if (std::max(left, right) > period / 2.0)
        weight = std::max({weight, tent(o - period), tent(o + period)});
    return std::max(weight, 0.0);
}
