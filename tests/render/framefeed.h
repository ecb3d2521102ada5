#pragma once

#include "cycles/session/display_driver.h"
#include "cycles/util/half.h"

#include <functional>

// Delivers one frame to a driver the way the session does, from the calling thread.
// colour(x, y) gives linear RGB with y = 0 at the bottom of the picture.
struct LinearRgb {
    float r, g, b;
};

inline bool deliverFrame(ccl::DisplayDriver& driver, int width, int height,
                         const std::function<LinearRgb(int, int)>& colour) {
    ccl::DisplayDriver::Params params;
    params.size = ccl::make_int2(width, height);
    params.full_offset = ccl::make_int2(0, 0);
    params.full_size = ccl::make_int2(width, height);
    if (!driver.update_begin(params, width, height))
        return false;
    ccl::half4* pixels = driver.map_texture_buffer();
    if (pixels) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const LinearRgb c = colour(x, y);
                pixels[y * width + x] = {ccl::float_to_half(c.r), ccl::float_to_half(c.g),
                                         ccl::float_to_half(c.b), ccl::float_to_half(1.0f)};
            }
    }
    driver.unmap_texture_buffer();
    driver.update_end();
    return pixels != nullptr;
}

inline LinearRgb solid(float r, float g, float b) { return {r, g, b}; }
