#pragma once

#include "interlacer/color.h"

#include <vector>

// Fixed colour palettes of the pitch tests, named by the initials of their
// colours (K is black), and a cyclic gradient through a palette. The palettes
// are read-only, so any thread may read them.
class ColorUtils {
public:
    static const std::vector<Color> RGB;
    static const std::vector<Color> WRW;
    static const std::vector<Color> WKW;
    static const std::vector<Color> KW;
    static const std::vector<Color> RYGCBM;
    static const std::vector<Color> RGBMCY;

    // The colour at position x of the palette taken as a closed loop: x and
    // x + 1 give the same colour, and after the last colour the gradient runs
    // back into the first. Palettes hold 1 to 255 colours (only the first
    // 255 take part); an empty one gives black.
    static Color gradient(double x, const std::vector<Color>& palette);
};
