/*
 * Blends neighbouring colours of a palette that is treated as a ring, and defines the fixed
 * palettes from constants private to this source.
 */
#include "interlacer/colorutils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
constexpr Color Red{1.0, 0.0, 0.0};
constexpr Color Green{0.0, 1.0, 0.0};
constexpr Color Blue{0.0, 0.0, 1.0};
constexpr Color Cyan{0.0, 1.0, 1.0};
constexpr Color Magenta{1.0, 0.0, 1.0};
constexpr Color Yellow{1.0, 1.0, 0.0};
constexpr Color White{1.0, 1.0, 1.0};
constexpr Color Black{0.0, 0.0, 0.0};
} // namespace

const std::vector<Color> ColorUtils::RGB{Red, Green, Blue};
const std::vector<Color> ColorUtils::WRW{White, Red, White};
const std::vector<Color> ColorUtils::WKW{White, Black, White};
const std::vector<Color> ColorUtils::KW{Black, White};
const std::vector<Color> ColorUtils::RYGCBM{Red, Yellow, Green, Cyan, Blue, Magenta};
const std::vector<Color> ColorUtils::RGBMCY{Red, Green, Blue, Magenta, Cyan, Yellow};

Color ColorUtils::gradient(double x, const std::vector<Color>& palette) {
    if (palette.empty())
        return Black;
    // The cap comes before the cast, so a longer palette is cut to 255 and does not wrap round.
    const auto n = static_cast<std::uint8_t>(std::min<std::size_t>(palette.size(), 255));
    // Subtracting the floor also wraps negative positions: -0.25 becomes 0.75. NaN and infinity
    // become 0.
    const double fraction = std::isfinite(x) ? x - std::floor(x) : 0.0;
    // For three colours and x = 0.5, t is 1.5: i is 1, j is 2 and f is 0.5, an even mix of the
    // second and third.
    const double t = n * fraction;
    // A fraction just below 1 can round t up to n.
    const unsigned int i = std::min(static_cast<unsigned int>(t), unsigned(n) - 1);
    const unsigned int j = (i + 1) % n;
    const double f = std::clamp(t - i, 0.0, 1.0);
    return palette[i] * (1.0 - f) + palette[j] * f;
}
