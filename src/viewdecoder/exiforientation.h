#pragma once

#include <cstddef>
#include <cstdint>

// The Orientation tag (274) of an EXIF block: a TIFF header with its first
// directory, optionally after the "Exif\0\0" mark of a JPEG APP1 segment.
class ExifOrientation final {
public:
    // 1 .. 8; 1 when the block holds no valid tag.
    static int read(const std::uint8_t* data, std::size_t size);
};
