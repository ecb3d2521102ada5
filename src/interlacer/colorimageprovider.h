#pragma once

#include "interlacer/color.h"
#include "interlacer/imageprovider.h"

#include <vector>

// Solid-colour views that step through a palette: view k has the palette's
// gradient colour at k / number of images, so with as many views as colours
// view k is exactly colour k. Read-only once built.
class ColorImageProvider : public ImageProvider {
public:
    ColorImageProvider(std::uint16_t numberOfImages, unsigned int width, unsigned int height,
                       std::vector<Color> palette);

    std::uint16_t getNumberOfImages() const override { return m_numberOfImages; }
    std::unique_ptr<Image> getImage(std::uint16_t index) const override;

private:
    std::uint16_t m_numberOfImages;
    unsigned int m_width;
    unsigned int m_height;
    std::vector<Color> m_palette;
};
