/*
 * Sums samples per pixel and turns the sums into half-float means on request. reset() must come
 * first, since it sizes the pixel and tile arrays that the other methods index without checking.
 */
#include "cycles/film.h"

#include <algorithm>
#include <cmath>

namespace ccl {

namespace {
// The finite test also catches NaN. One bad sample would otherwise spoil its pixel's sum for good.
float sanitize(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }
} // namespace

void Film::reset(int width, int height) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // Rounds up, so a partial tile counts: width 100 gives (100 + 31) / 32 = 4 tiles.
    m_tilesX = (m_width + TileSize - 1) / TileSize;
    m_tilesY = (m_height + TileSize - 1) / TileSize;
    m_sum.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), float3{});
    m_tileSamples.assign(static_cast<std::size_t>(tile_count()), 0);
}

// Tiles are numbered row by row, and x1 and y1 are exclusive. At width 100, tile 3 spans x from 96
// to 100, cut off at the edge, and tile 5 starts at x 32, y 32.
void Film::tile_bounds(int tile, int& x0, int& y0, int& x1, int& y1) const {
    x0 = (tile % m_tilesX) * TileSize;
    y0 = (tile / m_tilesX) * TileSize;
    x1 = std::min(x0 + TileSize, m_width);
    y1 = std::min(y0 + TileSize, m_height);
}

void Film::add(int x, int y, float3 value) {
    float3& sum =
        m_sum[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
    sum.x += sanitize(value.x);
    sum.y += sanitize(value.y);
    sum.z += sanitize(value.z);
}

void Film::write(half4* pixels, int samples) const {
    // Zero samples give a scale of 0, hence opaque black instead of a division by zero. One count
    // applies to all pixels, so tiles with fewer samples come out darker.
    const float scale = samples > 0 ? 1.0f / static_cast<float>(samples) : 0.0f;
    const half one = float_to_half(1.0f);
    for (std::size_t i = 0; i < m_sum.size(); ++i) {
        const float3 mean = m_sum[i] * scale;
        // Means beyond the half range would turn into infinity; clamp them to its largest value.
        const auto toHalf = [](float v) { return float_to_half(std::min(sanitize(v), 65504.0f)); };
        pixels[i] = {toHalf(mean.x), toHalf(mean.y), toHalf(mean.z), one};
    }
}

} // namespace ccl
