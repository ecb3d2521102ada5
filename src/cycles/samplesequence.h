#pragma once

#include "cycles/util/types.h"

#include <cstdint>

namespace ccl {

// Deterministic low-discrepancy samples: a Sobol (0, 2) sequence with hash-based Owen
// scrambling and index shuffling, decorrelated per pixel and per dimension by the seed.
// The same (index, seed, dimension) always gives the same number.
class SampleSequence {
public:
    static std::uint32_t hash(std::uint32_t x);
    static std::uint32_t pixel_seed(int x, int y);

    // Two dimensions that are stratified together (the pixel filter).
    static float2 sample_2d(std::uint32_t index, std::uint32_t seed, std::uint32_t dimension);
    // One dimension of its own (a scattering decision).
    static float sample_1d(std::uint32_t index, std::uint32_t seed, std::uint32_t dimension);
};

} // namespace ccl
