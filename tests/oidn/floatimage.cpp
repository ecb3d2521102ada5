/*
 * Builds repeatable RGB test images and measures how far one lies from another. The two factories
 * make clean pictures whose values are whole 8-bit levels divided by 255, while the noise and
 * speckle methods return damaged copies and leave their source untouched. The two error methods
 * then compare a result with a reference, value by value or column mean by column mean.
 */
#include "oidn/floatimage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

FloatImage FloatImage::stripes(std::size_t width, std::size_t height) {
    constexpr std::array<std::array<int, 3>, 6> colours{
        {{220, 40, 40}, {40, 60, 210}, {240, 240, 240}, {20, 20, 20}, {60, 200, 80}, {200, 180, 40}}};
    // Both tables have six entries, so a colour keeps its width and the pattern repeats every 1 +
    // 2 + 3 + 1 + 3 + 2 = 12 columns.
    constexpr std::array<std::size_t, 6> widths{1, 2, 3, 1, 3, 2};
    FloatImage image{width, height, std::vector<float>(width * height * 3)};
    std::size_t stripe = 0;
    for (std::size_t x = 0; x < width; ++stripe) {
        const auto& colour = colours[stripe % colours.size()];
        // The check on x cuts the last stripe at the right edge: at width 2 the second stripe gets
        // column 1 only.
        for (std::size_t k = 0; k < widths[stripe % widths.size()] && x < width; ++k, ++x)
            for (std::size_t y = 0; y < height; ++y)
                for (std::size_t c = 0; c < 3; ++c)
                    image.pixels[(y * width + x) * 3 + c] = static_cast<float>(colour[c]) / 255.0f;
    }
    return image;
}

FloatImage FloatImage::gradient(std::size_t width, std::size_t height) {
    FloatImage image{width, height, std::vector<float>(width * height * 3)};
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            float* p = &image.pixels[(y * width + x) * 3];
            // Both sides must be at least 2, as the divisor is the side minus one. At width 64, x
            // = 1 gives 255 / 63 = 4.05, stored as 4 / 255.
            p[0] = std::round(255.0f * static_cast<float>(x) / static_cast<float>(width - 1)) / 255.0f;
            p[1] = std::round(255.0f * static_cast<float>(y) / static_cast<float>(height - 1)) / 255.0f;
            p[2] = 128.0f / 255.0f;
        }
    return image;
}

namespace {
FloatImage noisy(const FloatImage& clean, double sigmaLevels, unsigned seed, std::size_t firstColumn) {
    FloatImage image = clean;
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigmaLevels);
    for (std::size_t y = 0; y < image.height; ++y)
        for (std::size_t x = firstColumn; x < image.width; ++x)
            for (std::size_t c = 0; c < 3; ++c) {
                float& v = image.pixels[(y * image.width + x) * 3 + c];
                // A value of 240 / 255 with a draw of 20.3 reaches 260 after rounding and is
                // clamped to 255, so it is stored as 1.0.
                v = static_cast<float>(std::clamp(std::round(v * 255.0 + noise(random)), 0.0, 255.0) / 255.0);
            }
    return image;
}
} // namespace

FloatImage FloatImage::withNoise(double sigmaLevels, unsigned seed) const {
    return noisy(*this, sigmaLevels, seed, 0);
}

FloatImage FloatImage::withNoiseOnRightHalf(double sigmaLevels, unsigned seed) const {
    return noisy(*this, sigmaLevels, seed, width / 2);
}

FloatImage FloatImage::withSpeckles(double share, unsigned seed) const {
    const auto toLinear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const auto toSrgb = [](double v) {
        return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    };
    FloatImage image = *this;
    std::mt19937 random(seed);
    std::bernoulli_distribution speckle(share);
    for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
        // One draw decides for the whole pixel, so its three channels are lifted together.
        if (!speckle(random))
            continue;
        for (std::size_t c = 0; c < 3; ++c) {
            float& v = image.pixels[i + c];
            // Black becomes 0.5 in linear light, which encodes to 188 / 255; white stays at 255.
            v = static_cast<float>(std::round(255.0 * toSrgb(0.5 * toLinear(v) + 0.5)) / 255.0);
        }
    }
    return image;
}

double FloatImage::rmseLevels(const FloatImage& other) const {
    double sum = 0.0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Sizes are not compared: the other image must hold at least as many values.
        const double d = 255.0 * (pixels[i] - other.pixels[i]);
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(pixels.size()));
}

double FloatImage::stripeProfileError(const FloatImage& reference) const {
    double sum = 0.0;
    for (std::size_t x = 0; x < width; ++x)
        for (std::size_t c = 0; c < 3; ++c) {
            double mine = 0.0;
            double theirs = 0.0;
            for (std::size_t y = 0; y < height; ++y) {
                mine += pixels[(y * width + x) * 3 + c];
                theirs += reference.pixels[(y * width + x) * 3 + c];
            }
            // Averaging over the rows shrinks noise: sigma 10 over 64 rows leaves about 10 / 8 =
            // 1.25 levels per mean.
            const double d = 255.0 * (mine - theirs) / static_cast<double>(height);
            sum += d * d;
        }
    return std::sqrt(sum / static_cast<double>(width * 3));
}
