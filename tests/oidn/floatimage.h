#pragma once

#include <cstddef>
#include <vector>

// Packed RGB float test images (0…1) and the figures the tests compare.
struct FloatImage {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<float> pixels;

    // Vertical stripes one to three pixels wide in six strong colours, the
    // kind of fine pattern an interlaced print shows.
    static FloatImage stripes(std::size_t width, std::size_t height);
    static FloatImage gradient(std::size_t width, std::size_t height);
    // Gaussian noise of sigma 8-bit levels, clamped to 0…1 and rounded to bytes.
    FloatImage withNoise(double sigmaLevels, unsigned seed) const;
    // Only the right half gets noise; the left half stays clean.
    FloatImage withNoiseOnRightHalf(double sigmaLevels, unsigned seed) const;

    // Reflections of a bright world in a render of few samples: a share of the
    // pixels is lifted half-way to white in linear light, the rest stays clean.
    FloatImage withSpeckles(double share, unsigned seed) const;

    // Root mean square difference in 8-bit levels.
    double rmseLevels(const FloatImage& other) const;
    // RMS difference in levels between the column means of both images: how
    // much the stripes themselves moved or faded, with the noise averaged out.
    double stripeProfileError(const FloatImage& reference) const;
};
