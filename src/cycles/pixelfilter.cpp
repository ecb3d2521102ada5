/*
 * Turns uniform numbers into pixel offsets distributed like the filter window. The constructor
 * integrates the window, normalizes the sum and inverts it into a table, which offset then
 * interpolates linearly.
 */
#include "cycles/pixelfilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ccl {

namespace {
double blackmanHarris(double x, double span) {
    // Maps the span to 0 to 2 pi, so the window peaks at 1 for x = 0 and falls to 0.00006 at the
    // ends.
    const double v = 2.0 * std::numbers::pi * (x / span + 0.5);
    return 0.35875 - 0.48829 * std::cos(v) + 0.14128 * std::cos(2.0 * v) - 0.01168 * std::cos(3.0 * v);
}
} // namespace

const PixelFilter& PixelFilter::instance() {
    static const PixelFilter filter;
    return filter;
}

PixelFilter::PixelFilter() {
    const double span = 2.0 * Width;
    constexpr int Steps = 8192;
    std::vector<double> cdf(Steps + 1, 0.0);
    for (int i = 1; i <= Steps; ++i) {
        const double x0 = -span / 2 + span * (i - 1) / Steps;
        const double x1 = -span / 2 + span * i / Steps;
        cdf[i] = cdf[i - 1] + 0.5 * (blackmanHarris(x0, span) + blackmanHarris(x1, span)) * (x1 - x0);
    }
    // The last entry is divided last, so the divisor remains the full total for the others.
    for (double& c : cdf)
        c /= cdf.back();
    for (int j = 0; j <= TableSize; ++j) {
        const double target = static_cast<double>(j) / TableSize;
        const auto it = std::lower_bound(cdf.begin(), cdf.end(), target);
        // Target 0 finds entry 0; the clamp to 1 keeps i - 1 valid.
        const int i = std::clamp(static_cast<int>(it - cdf.begin()), 1, Steps);
        const double c0 = cdf[i - 1];
        const double c1 = cdf[i];
        const double t = c1 > c0 ? (target - c0) / (c1 - c0) : 0.0;
        m_inverseCdf[j] = static_cast<float>(-span / 2 + span * (i - 1 + t) / Steps);
    }
}

float PixelFilter::offset(float u) const {
    const float x = std::clamp(u, 0.0f, 1.0f) * TableSize;
    // For u = 1, x is 1024; capping i at 1023 gives f = 1 and reads exactly the last entry.
    const int i = std::min(static_cast<int>(x), TableSize - 1);
    const float f = x - static_cast<float>(i);
    return m_inverseCdf[i] + (m_inverseCdf[i + 1] - m_inverseCdf[i]) * f;
}

} // namespace ccl
