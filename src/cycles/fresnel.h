#pragma once

#include <cmath>

namespace ccl {

// Unpolarised Fresnel reflectance of a smooth dielectric boundary. cosi is the cosine of
// the incidence angle (positive), eta the ratio of the index beyond the boundary to the
// index before it. Returns 1 under total internal reflection; otherwise writes the cosine
// of the refraction angle to *cost.
inline float fresnel_dielectric(float cosi, float eta, float* cost) {
    const float sin2t = (1.0f - cosi * cosi) / (eta * eta);
    if (sin2t >= 1.0f) {
        *cost = 0.0f;
        return 1.0f;
    }
    const float ct = std::sqrt(1.0f - sin2t);
    *cost = ct;
    const float rs = (cosi - eta * ct) / (cosi + eta * ct);
    const float rp = (eta * cosi - ct) / (eta * cosi + ct);
    return 0.5f * (rs * rs + rp * rp);
}

} // namespace ccl
