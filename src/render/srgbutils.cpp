#include "render/srgbutils.h"

#include <cmath>

SrgbUtils::Table SrgbUtils::buildTable() {
    Table table{};
    for (int i = 0; i < TableSize; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(TableSize - 1);
        const float y = x <= 0.0031308f ? 12.92f * x : 1.055f * powf(x, 0.41666666f) - 0.055f;
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(y * 255.0f);
    }
    return table;
}
