#pragma once

#include "cycles/util/half.h"
#include "cycles/util/types.h"

#include <vector>

namespace ccl {

// Accumulates samples per pixel in linear RGB, tile by tile. Each tile counts its own
// samples, so that a pass abandoned half-way (pause) resumes with the tiles it missed.
class Film {
public:
    static constexpr int TileSize = 32;

    void reset(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int tile_count() const { return m_tilesX * m_tilesY; }
    int tile_samples(int tile) const { return m_tileSamples[static_cast<std::size_t>(tile)]; }
    void finish_tile_sample(int tile) { ++m_tileSamples[static_cast<std::size_t>(tile)]; }
    void tile_bounds(int tile, int& x0, int& y0, int& x1, int& y1) const;

    // Non-finite and negative values count as 0.
    void add(int x, int y, float3 value);

    // The mean of `samples` samples as opaque half pixels, row 0 at the bottom.
    void write(half4* pixels, int samples) const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_tilesX = 0;
    int m_tilesY = 0;
    std::vector<float3> m_sum;
    std::vector<int> m_tileSamples;
};

} // namespace ccl
