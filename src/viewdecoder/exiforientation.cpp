/*
 * Finds the orientation in a TIFF-structured block by skipping an optional mark, taking the byte
 * order from the header and walking the 12-byte entries of the first directory. Reader holds the
 * bounds and the byte order. Its u16 and u32 check nothing themselves, so a size or has test must
 * come before them.
 */
#include "viewdecoder/exiforientation.h"

#include <cstring>

namespace {
constexpr std::uint16_t OrientationTag = 274;
constexpr std::uint16_t ShortType = 3;

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    bool bigEndian;

    // Subtracting instead of adding keeps a huge offset from wrapping round: with size 20, offset
    // 16 and bytes 12, the second test is 12 <= 4 and fails.
    bool has(std::size_t offset, std::size_t bytes) const { return offset <= size && bytes <= size - offset; }
    std::uint16_t u16(std::size_t offset) const {
        const std::uint8_t* p = data + offset;
        return bigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
    }
    std::uint32_t u32(std::size_t offset) const {
        const std::uint8_t* p = data + offset;
        return bigEndian
                   ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                   : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
};
} // namespace

int ExifOrientation::read(const std::uint8_t* data, std::size_t size) {
    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
        data += 6;
        size -= 6;
    }
    if (size < 8)
        return 1;
    Reader reader{data, size, false};
    if (std::memcmp(data, "MM\0*", 4) == 0)
        reader.bigEndian = true;
    else if (std::memcmp(data, "II*\0", 4) != 0)
        return 1;
    const std::size_t directory = reader.u32(4);
    if (!reader.has(directory, 2))
        return 1;
    const std::size_t entries = reader.u16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * 12;
        if (!reader.has(entry, 12))
            return 1;
        if (reader.u16(entry) != OrientationTag)
            continue;
        if (reader.u16(entry + 2) != ShortType || reader.u32(entry + 4) < 1)
            return 1;
        // A single SHORT fills the first two bytes of the four-byte value field, whichever the
        // byte order.
        const int value = reader.u16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}
