#pragma once

#include "interlacer/imageprovider.h"

// Stripe views of the optical pitch test's background: view k is the
// stripe profile moved right by k / number of images of a period, so over
// all views the lines move by exactly one period. Read-only once built.
class AlignmentImageProvider : public ImageProvider {
public:
    AlignmentImageProvider(std::uint16_t numberOfImages, unsigned int width, unsigned int height);

    std::uint16_t getNumberOfImages() const override { return m_numberOfImages; }
    std::unique_ptr<Image> getImage(std::uint16_t index) const override;

private:
    std::uint16_t m_numberOfImages;
    unsigned int m_width;
    unsigned int m_height;
};
