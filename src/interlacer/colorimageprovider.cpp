/*
 * Makes a solid-colour image on demand from a view's index: the index becomes a fraction of the
 * palette loop, and the gradient at that fraction becomes the colour of a new image the caller
 * owns.
 */
#include "interlacer/colorimageprovider.h"

#include "interlacer/colorimage.h"
#include "interlacer/colorutils.h"

ColorImageProvider::ColorImageProvider(std::uint16_t numberOfImages, unsigned int width, unsigned int height,
                                       std::vector<Color> palette)
    : m_numberOfImages(numberOfImages)
    , m_width(width)
    , m_height(height)
    , m_palette(std::move(palette)) {}

std::unique_ptr<Image> ColorImageProvider::getImage(std::uint16_t index) const {
    // With 4 views, index 1 gives 0.25. A provider without views gives 0 and avoids dividing by
    // zero.
    const double position = m_numberOfImages > 0 ? double(index) / double(m_numberOfImages) : 0.0;
    return std::make_unique<ColorImage>(m_width, m_height, ColorUtils::gradient(position, m_palette));
}
