/*
 * Computes sample values directly from index, seed and dimension, with no stored state. The index
 * is shuffled, turned into Sobol points, scrambled and finally scaled to floats.
 */
#include "cycles/samplesequence.h"

namespace ccl {

namespace {
std::uint32_t reverseBits(std::uint32_t x) {
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    x = ((x >> 4) & 0x0f0f0f0fu) | ((x & 0x0f0f0f0fu) << 4);
    x = ((x >> 8) & 0x00ff00ffu) | ((x & 0x00ff00ffu) << 8);
    return (x >> 16) | (x << 16);
}

// Owen scrambling of a bit-reversed value by a hash that only carries changes upward
// (Laine and Karras), applied to the reversed bits it scrambles from the top bit down.
std::uint32_t laineKarras(std::uint32_t x, std::uint32_t seed) {
    x += seed;
    x ^= x * 0x6c50b47cu;
    x ^= x * 0xb82f1e52u;
    x ^= x * 0xc7afe638u;
    x ^= x * 0x8d22f6e6u;
    return x;
}

std::uint32_t nestedUniformScramble(std::uint32_t x, std::uint32_t seed) {
    return reverseBits(laineKarras(reverseBits(x), seed));
}

std::uint32_t sobolFirst(std::uint32_t index) { return reverseBits(index); }

// Combines one direction number per set index bit: 1, 2 and 3 give 0.5, 0.75 and 0.25, where
// sobolFirst gives 0.5, 0.25 and 0.75.
std::uint32_t sobolSecond(std::uint32_t index) {
    std::uint32_t result = 0;
    for (std::uint32_t v = 1u << 31; index != 0; index >>= 1, v ^= v >> 1)
        if (index & 1u)
            result ^= v;
    return result;
}

// Keeps 24 bits, which a float holds exactly, so rounding cannot produce 1.0.
float toUnit(std::uint32_t x) { return static_cast<float>(x >> 8) * (1.0f / 16777216.0f); }
} // namespace

std::uint32_t SampleSequence::hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

std::uint32_t SampleSequence::pixel_seed(int x, int y) {
    return hash(static_cast<std::uint32_t>(x) * 0x9e3779b9u ^
                hash(static_cast<std::uint32_t>(y) + 0x632be5abu));
}

float2 SampleSequence::sample_2d(std::uint32_t index, std::uint32_t seed, std::uint32_t dimension) {
    const std::uint32_t s = hash(seed ^ (dimension * 0x68bc21ebu));
    // Both coordinates must use the same shuffled index to stay stratified as a pair; their
    // scrambles differ.
    const std::uint32_t shuffled = nestedUniformScramble(index, s);
    return {toUnit(nestedUniformScramble(sobolFirst(shuffled), hash(s + 1))),
            toUnit(nestedUniformScramble(sobolSecond(shuffled), hash(s + 2)))};
}

float SampleSequence::sample_1d(std::uint32_t index, std::uint32_t seed, std::uint32_t dimension) {
    // The extra constant separates this stream from sample_2d at the same dimension.
    const std::uint32_t s = hash(seed ^ (dimension * 0x68bc21ebu) ^ 0x5bd1e995u);
    const std::uint32_t shuffled = nestedUniformScramble(index, s);
    return toUnit(nestedUniformScramble(sobolFirst(shuffled), hash(s + 1)));
}

} // namespace ccl
