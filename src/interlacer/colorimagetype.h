#pragma once

#include <cstdint>

// Palette of the optical pitch test's strips: six colours or black and white.
enum class ColorImageType : std::int32_t { COLOR = 0, BLACK_AND_WHITE = 1 };
