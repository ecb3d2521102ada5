#include "interlacer/alignmentimageprovider.h"

#include "interlacer/aligmentimage.h"

AlignmentImageProvider::AlignmentImageProvider(std::uint16_t numberOfImages, unsigned int width,
                                               unsigned int height)
    : m_numberOfImages(numberOfImages)
    , m_width(width)
    , m_height(height) {}

std::unique_ptr<Image> AlignmentImageProvider::getImage(std::uint16_t index) const {
    const double offset = m_numberOfImages > 0 ? index * (m_width / 10.0) / m_numberOfImages : 0.0;
    return std::make_unique<AligmentImage>(m_width, m_height, offset);
}
