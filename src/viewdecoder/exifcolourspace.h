#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The colour space the EXIF of a view names, for a view that embeds no
// profile: Adobe RGB (1998) when the ColorSpace tag (0xA001 of the EXIF
// directory, reached through 0x8769 of the first directory) is 2, or is
// 0xFFFF ("Uncalibrated") with the interoperability index (tag 1 of the
// Interoperability directory, reached through 0xA005) "R03", as the camera
// file system standard (DCF) has its option files; anything else names none.
// The block is a TIFF header with its directories (classic or big), optionally
// after the "Exif\0\0" mark of a JPEG APP1 segment, or a TIFF file itself.
// Every offset is checked against the block, a directory met twice ends the
// reading, and a tag of the wrong type or count names nothing.
class ExifColourSpace final {
public:
    enum class Named { None, AdobeRgb };

    // Copies size bytes at offset of the block into out; false when they are
    // not all inside it.
    using Fetch = std::function<bool(std::uint64_t offset, std::size_t size, std::uint8_t* out)>;

    static Named read(const std::uint8_t* data, std::size_t size);
    static Named read(const Fetch& fetch);
};
