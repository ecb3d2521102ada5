/*
 * Turns a caller's raw pixel memory into packed RGB floats and back. The constructor fills in
 * default strides but checks nothing; problem() must come back empty before read or write, which
 * follow the pointer without further tests. Both reach memory through pixel(), so offset and
 * strides are applied in one place.
 */
#include "oidn/oidnimage.h"

#include <cstring>

namespace {
constexpr std::size_t pixelBytes = 3 * sizeof(float);
}

// A stride of 0 means tightly packed: a width of 4 gives 12 bytes per pixel and 48 per row.
// m_rowStride is computed from m_pixelStride, so that member must stay declared before it.
OidnImage::OidnImage(void* data, OIDNFormat format, std::size_t width, std::size_t height,
                     std::size_t byteOffset, std::size_t pixelByteStride, std::size_t rowByteStride)
    : m_data(data)
    , m_format(format)
    , m_width(width)
    , m_height(height)
    , m_byteOffset(byteOffset)
    , m_pixelStride(pixelByteStride == 0 ? pixelBytes : pixelByteStride)
    , m_rowStride(rowByteStride == 0 ? m_pixelStride * width : rowByteStride) {}

std::string OidnImage::problem() const {
    if (m_format != OIDN_FORMAT_FLOAT3)
        return "unsupported image format (three floats per pixel expected)";
    if (m_width == 0 || m_height == 0)
        return "image width and height must be positive";
    if (!m_data)
        return "image data pointer is null";
    if (m_pixelStride < pixelBytes)
        return "pixel stride is smaller than a pixel";
    if (m_rowStride < m_pixelStride * m_width)
        return "row stride is smaller than a row";
    return {};
}

std::size_t OidnImage::width() const { return m_width; }

std::size_t OidnImage::height() const { return m_height; }

bool OidnImage::sameSize(const OidnImage& other) const {
    return m_width == other.m_width && m_height == other.m_height;
}

// Offset and strides count bytes, so the address is formed on unsigned char before the cast.
float* OidnImage::pixel(std::size_t x, std::size_t y) const {
    return reinterpret_cast<float*>(static_cast<unsigned char*>(m_data) + m_byteOffset + y * m_rowStride +
                                    x * m_pixelStride);
}

// memcpy keeps strides that are not multiples of a float well defined.
std::vector<float> OidnImage::read() const {
    std::vector<float> rgb(m_width * m_height * 3);
    float* out = rgb.data();
    for (std::size_t y = 0; y < m_height; ++y)
        for (std::size_t x = 0; x < m_width; ++x, out += 3)
            std::memcpy(out, pixel(x, y), pixelBytes);
    return rgb;
}

void OidnImage::write(const std::vector<float>& rgb) const {
    const float* in = rgb.data();
    for (std::size_t y = 0; y < m_height; ++y)
        for (std::size_t x = 0; x < m_width; ++x, in += 3)
            std::memcpy(pixel(x, y), in, pixelBytes);
}
