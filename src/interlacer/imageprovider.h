#pragma once

#include "interlacer/image.h"

#include <QString>

#include <cstdint>
#include <memory>

// The sequence of views an interlacer reads, one at a time.
class ImageProvider {
public:
    // Views an index can tell apart.
    static constexpr std::uint16_t MaximumImages = 65535;

    virtual ~ImageProvider() = default;
    virtual std::uint16_t getNumberOfImages() const = 0;
    // A new image the caller owns.
    virtual std::unique_ptr<Image> getImage(std::uint16_t index) const = 0;
    // How error messages name a view.
    virtual QString getImageName(std::uint16_t index) const { return QString::number(index + 1); }
};
