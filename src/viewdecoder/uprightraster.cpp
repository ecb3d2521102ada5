#include "viewdecoder/uprightraster.h"

UprightRaster::UprightRaster(QSize stored, int orientation)
    : m_stored(stored)
    , m_orientation(orientation >= 1 && orientation <= 8 ? orientation : 1) {}

int UprightRaster::turned(int orientation, int quarterTurns) {
    static constexpr int clockwise[8] = {6, 7, 8, 5, 2, 3, 4, 1};
    int result = orientation >= 1 && orientation <= 8 ? orientation : 1;
    for (int t = 0; t < (quarterTurns % 4 + 4) % 4; ++t)
        result = clockwise[result - 1];
    return result;
}

QSize UprightRaster::uprightSize() const { return swapsSides() ? m_stored.transposed() : m_stored; }

UprightRaster::Placement UprightRaster::place(int y, std::ptrdiff_t stride, int elements) const {
    // Stored pixel (x, y) goes to upright (u, v); w and h are the stored sides.
    const std::ptrdiff_t w = m_stored.width(), h = m_stored.height(), n = elements;
    const auto at = [stride, n](std::ptrdiff_t u, std::ptrdiff_t v) { return v * stride + u * n; };
    switch (m_orientation) {
    case 2: return {at(w - 1, y), -n};                 // u = w-1-x, v = y
    case 3: return {at(w - 1, h - 1 - y), -n};         // u = w-1-x, v = h-1-y
    case 4: return {at(0, h - 1 - y), n};              // u = x, v = h-1-y
    case 5: return {at(y, 0), stride};                 // u = y, v = x
    case 6: return {at(h - 1 - y, 0), stride};         // u = h-1-y, v = x
    case 7: return {at(h - 1 - y, w - 1), -stride};    // u = h-1-y, v = w-1-x
    case 8: return {at(y, w - 1), -stride};            // u = y, v = w-1-x
    default: return {at(0, y), n};                     // u = x, v = y
    }
}
