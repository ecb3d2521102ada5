#pragma once

#include <OpenImageDenoise/oidn.h>

#include <cstddef>
#include <string>
#include <vector>

// A caller's image buffer shared with a filter: three floats per pixel at
// the given offset and strides. The filter never owns the memory.
class OidnImage final {
public:
    OidnImage(void* data, OIDNFormat format, std::size_t width, std::size_t height, std::size_t byteOffset,
              std::size_t pixelByteStride, std::size_t rowByteStride);

    // Empty when the description is usable, else why not.
    std::string problem() const;

    std::size_t width() const;
    std::size_t height() const;
    bool sameSize(const OidnImage& other) const;

    // Packed RGB copies in and out; both cost one pass over the pixels.
    std::vector<float> read() const;
    void write(const std::vector<float>& rgb) const;

private:
    float* pixel(std::size_t x, std::size_t y) const;

    void* m_data;
    OIDNFormat m_format;
    std::size_t m_width;
    std::size_t m_height;
    std::size_t m_byteOffset;
    std::size_t m_pixelStride;
    std::size_t m_rowStride;
};
