/*
 * Checks the reflectance of a dielectric surface and the cosine of the refracted ray that comes
 * with it. Expected values are constants or come from a double-precision calculation, and the
 * cosine is checked separately through Snell's law.
 */
#include "cycles/fresnel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
struct FresnelCase {
    const char* name;
    float angleDegrees;
    float eta;
    float reflectance;
};

// Reference values from the Fresnel equations in double precision.
double reference(double angle, double eta) {
    const double ci = std::cos(angle);
    const double st = std::sin(angle) / eta;
    // No refracted ray exists from here on. Leaving 1.57, eta is 1 / 1.57: 40 degrees gives 0.643
    // * 1.57 = 1.009, while 39 degrees gives 0.988 and goes on.
    if (st >= 1.0)
        return 1.0;
    const double ct = std::sqrt(1.0 - st * st);
    const double rs = (ci - eta * ct) / (ci + eta * ct);
    const double rp = (eta * ci - ct) / (eta * ci + ct);
    // Unpolarised light takes the mean of both polarisations. Head-on into 1.57 both squares are
    // (0.57 / 2.57)^2, about 0.0492.
    return 0.5 * (rs * rs + rp * rp);
}
} // namespace

TEST(Fresnel, ReflectanceFromNormalToGrazingIncidenceAndTotalInternalReflection) {
    const FresnelCase cases[] = {
        {"normal incidence, entering 1.57", 0.0f, 1.57f, 0.049195f},
        {"normal incidence, leaving 1.57", 0.0f, 1.0f / 1.57f, 0.049195f},
        {"index 1 reflects nothing", 60.0f, 1.0f, 0.0f},
        {"45 degrees into 1.5", 45.0f, 1.5f, static_cast<float>(reference(std::numbers::pi / 4, 1.5))},
        {"near grazing into 1.57", 89.5f, 1.57f,
         static_cast<float>(reference(89.5 * std::numbers::pi / 180, 1.57))},
        {"just below the critical angle", 39.0f, 1.0f / 1.57f,
         static_cast<float>(reference(39.0 * std::numbers::pi / 180, 1.0 / 1.57))},
        {"beyond the critical angle (39.56 degrees)", 40.0f, 1.0f / 1.57f, 1.0f},
        {"grazing from inside", 89.0f, 1.0f / 1.57f, 1.0f},
    };
    for (const FresnelCase& c : cases) {
        SCOPED_TRACE(c.name);
        float cost = -1.0f;
        const float cosi = std::cos(c.angleDegrees * std::numbers::pi_v<float> / 180.0f);
        const float f = ccl::fresnel_dielectric(cosi, c.eta, &cost);
        EXPECT_NEAR(f, c.reflectance, 2e-5f);
        // At total reflection there is no refracted direction, so the cosine has nothing to be
        // compared with.
        if (f < 1.0f) {
            // Snell's law: sin(theta_i) = eta * sin(theta_t).
            const float sini = std::sqrt(1.0f - cosi * cosi);
            EXPECT_NEAR(sini, c.eta * std::sqrt(1.0f - cost * cost), 1e-5f);
        }
    }
}

TEST(Fresnel, GrazingIncidenceReflectsEverything) {
    float cost = 0.0f;
    EXPECT_NEAR(ccl::fresnel_dielectric(0.0f, 1.57f, &cost), 1.0f, 1e-6f);
}
