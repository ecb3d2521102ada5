#pragma once

#include "interlacer/image.h"

#include "viewdecoder/viewdecoder.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

// The sequence of views an interlacer reads, one at a time.
class ImageProvider {
public:
    // Views an index can tell apart.
    static constexpr std::uint16_t MaximumImages = 65535;

    virtual ~ImageProvider() = default;
    virtual std::uint16_t getNumberOfImages() const = 0;
    // A new image the caller owns.
    virtual std::unique_ptr<Image> getImage(std::uint16_t index) const = 0;
    // The view as plain 16-bit RGB straight from its file, for providers that
    // read files; nothing for views computed as images.
    virtual std::optional<std::expected<ViewDecoder::Rgb16, QString>>
    decodeView(std::uint16_t index, const ViewDecoder::Reserve& reserve) const {
        (void)index;
        (void)reserve;
        return std::nullopt;
    }
    // How error messages name a view.
    virtual QString getImageName(std::uint16_t index) const { return QString::number(index + 1); }
};
