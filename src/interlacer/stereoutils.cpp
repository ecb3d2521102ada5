#include "interlacer/stereoutils.h"

#include <cmath>

double StereoUtils::simplifiedStereoBase(double angle, double distance) {
    return 2.0 * distance * std::tan(angle / 2.0);
}

double StereoUtils::stereoBase(double a, double b, double c, double d) {
    if (!(c > 0.0))
        return 0.0;
    return std::abs(d / c - 1.0) * a + 2.0 * d * std::tan(b / 2.0);
}

double StereoUtils::lenticularDepthOfField(double pitch, double resolution, double angleOfView) {
    return resolution / (pitch * pitch * std::tan(angleOfView / 2.0));
}
