#pragma once

#include "cycles/util/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ccl {

// An 8-bit RGB image used as a texture, read with OpenImageIO, in sRGB: a file's
// embedded profile converts its colours (a CMYK one is read by the view
// decoder instead). Immutable after loading, so render threads share it freely.
class TextureImage {
public:
    // Never null: a file that cannot be read gives an image that shows magenta.
    static std::shared_ptr<const TextureImage> load(const std::string& filename);

    bool is_missing() const { return m_pixels.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // (u, v) = (0, 0) is the bottom-left corner of the picture. Bytes are interpolated
    // first and then decoded from sRGB when asked, as the original tracer does.
    float3 lookup(float u, float v, int interpolation, int extension, bool srgb) const;

private:
    static std::shared_ptr<const TextureImage> loadThroughViewDecoder(const std::string& filename);
    float3 texel(int x, int y) const;

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels; // rows top to bottom, as stored in the file
};

} // namespace ccl
