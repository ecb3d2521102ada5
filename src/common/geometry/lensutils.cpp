#include "common/geometry/lensutils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LensUtils {

std::pair<double, std::uint16_t> sheetStartAndLensCount(double width, double pitch) {
    if (!(pitch > 0.0) || !std::isfinite(pitch) || !std::isfinite(width))
        return {0.0, 1};
    // Clamp before converting: an out-of-range double to integer is undefined.
    constexpr double largestEven = std::numeric_limits<std::uint16_t>::max() - 1;
    auto count = static_cast<std::uint16_t>(std::clamp(std::ceil(width / pitch), 0.0, largestEven));
    if (count % 2 == 0)
        ++count;
    const double start = -(std::ceil((width - pitch) * 0.5 / pitch) + 0.5) * pitch;
    return {start, count};
}

double nonFlippingAngle(double angleOfView, std::uint16_t n, std::uint16_t k) {
    if (n == 0)
        return 0.0;
    const double halfWidth = std::tan(angleOfView / 2.0);
    const double q = std::max(0.0, 2.0 * halfWidth - (k + 0.5) * 4.0 * halfWidth / n);
    return 0.8 * 2.0 * std::atan(q / 2.0);
}

} // namespace LensUtils
