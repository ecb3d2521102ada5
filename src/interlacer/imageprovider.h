#pragma once

#include "interlacer/image.h"

#include <cstdint>
#include <memory>

// The sequence of views an interlacer reads, one at a time.
class ImageProvider {
public:
    virtual ~ImageProvider() = default;
    virtual std::uint16_t getNumberOfImages() const = 0;
    // A new image the caller owns.
    virtual std::unique_ptr<Image> getImage(std::uint16_t index) const = 0;
};
