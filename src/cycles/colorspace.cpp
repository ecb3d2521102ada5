/*
 * Defines the names of two built-in colour spaces and converts one sRGB channel to linear.
 */
#include "cycles/util/colorspace.h"

#include <cmath>

namespace ccl {

const ustring u_colorspace_srgb("__builtin_srgb");
const ustring u_colorspace_raw("__builtin_raw");

float color_srgb_to_linear(float c) {
    // A straight line near black, a power curve above; they meet at about 0.0031. Negative input
    // gives 0, while values above 1 follow the curve.
    if (c < 0.04045f)
        return c < 0.0f ? 0.0f : c * (1.0f / 12.92f);
    return std::pow((c + 0.055f) * (1.0f / 1.055f), 2.4f);
}

} // namespace ccl
