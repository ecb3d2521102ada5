#include "tessaloom/gui/dialogs/videoutils.h"

#include <cmath>
#include <limits>

namespace {
// The whole frame count floor(q) + 1, held to what an int carries; a quotient
// that is no number gives no frame.
int frameCount(double q) {
    if (std::isnan(q))
        return 0;
    const double frames = std::floor(q) + 1.0;
    if (frames >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (frames <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(frames);
}
} // namespace

VideoParams VideoUtils::videoParams(double total, double step) {
    // The order of these operations decides borderline counts: at 30 degrees
    // and half-degree steps the radian quotient is just below 60.
    const double q = total / step;
    const int frames = frameCount(q);
    const double startAngle = -(static_cast<double>(frames) - 1.0) * step / 2.0;
    return VideoParams(startAngle, step, frames);
}

VideoParams VideoUtils::anaglyphVideoParams(double total, double step, double eyesAngle) {
    return videoParams(total - eyesAngle, step);
}

double VideoUtils::eyesAngle(double eyeDistance, double distance) {
    return 2.0 * std::atan(0.5 * eyeDistance / distance);
}
