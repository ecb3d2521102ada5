#include "cycles/fresnel.h"

#include <gtest/gtest.h>

TEST(Fresnel, Placeholder) {
    float cost = 0;
    EXPECT_NEAR(ccl::fresnel_dielectric(1.0f, 1.57f, &cost), 0.04919f, 1e-4f);
}
