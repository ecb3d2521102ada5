#include "viewdecoder/exifcolourspace.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {
constexpr std::uint16_t ExifPointerTag = 0x8769;
constexpr std::uint16_t ColorSpaceTag = 0xA001;
constexpr std::uint16_t InteroperabilityPointerTag = 0xA005;
constexpr std::uint16_t InteroperabilityIndexTag = 0x0001;
constexpr std::uint16_t AsciiType = 2, ShortType = 3, LongType = 4, IfdType = 13, Long8Type = 16,
                        Ifd8Type = 18;
constexpr std::uint16_t AdobeRgbSpace = 2, Uncalibrated = 0xFFFF;
// More entries than a directory's count can tell in a classic TIFF are a count that lies.
constexpr std::uint64_t MostEntries = 0xFFFF;

// One directory entry as stored: its value field holds the value itself when
// it fits, else its offset.
struct Entry {
    std::uint16_t type = 0;
    std::uint64_t count = 0;
    std::array<std::uint8_t, 8> value{};
};

class Reader {
public:
    explicit Reader(const ExifColourSpace::Fetch& fetch)
        : m_fetch(fetch) {}

    // The first directory's offset after a valid header.
    std::optional<std::uint64_t> header() {
        std::uint8_t head[16];
        if (!m_fetch(0, 8, head))
            return std::nullopt;
        if (std::memcmp(head, "MM", 2) == 0)
            m_bigEndian = true;
        else if (std::memcmp(head, "II", 2) != 0)
            return std::nullopt;
        const std::uint16_t version = u16(head + 2);
        if (version == 42)
            return u32(head + 4);
        // BigTIFF: 8-byte offsets, then the first directory's.
        if (version != 43 || u16(head + 4) != 8 || u16(head + 6) != 0 || !m_fetch(8, 8, head + 8))
            return std::nullopt;
        m_big = true;
        return u64(head + 8);
    }

    // The entry of that tag in the directory at offset, read whole once.
    std::optional<Entry> find(std::uint64_t directory, std::uint16_t tag) {
        const std::size_t countBytes = m_big ? 8 : 2, entryBytes = m_big ? 20 : 12;
        std::uint8_t countField[8];
        if (!m_fetch(directory, countBytes, countField))
            return std::nullopt;
        const std::uint64_t count = m_big ? u64(countField) : u16(countField);
        if (count > MostEntries)
            return std::nullopt;
        std::vector<std::uint8_t> entries(std::size_t(count) * entryBytes);
        if (count > 0 && !m_fetch(directory + countBytes, entries.size(), entries.data()))
            return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* at = entries.data() + i * entryBytes;
            if (u16(at) != tag)
                continue;
            Entry entry;
            entry.type = u16(at + 2);
            entry.count = m_big ? u64(at + 4) : u32(at + 4);
            std::memcpy(entry.value.data(), at + (m_big ? 12 : 8), m_big ? 8 : 4);
            return entry;
        }
        return std::nullopt;
    }

    // The directory a pointer entry names.
    std::optional<std::uint64_t> pointer(const Entry& entry) const {
        if (entry.count != 1)
            return std::nullopt;
        if (entry.type == LongType || entry.type == IfdType)
            return u32(entry.value.data());
        if (m_big && (entry.type == Long8Type || entry.type == Ifd8Type))
            return u64(entry.value.data());
        return std::nullopt;
    }

    std::optional<std::uint16_t> shortValue(const Entry& entry) const {
        if (entry.type != ShortType || entry.count != 1)
            return std::nullopt;
        return u16(entry.value.data());
    }

    // An ASCII value up to its first zero, at most size characters of it.
    std::optional<std::vector<char>> text(const Entry& entry, std::size_t size) {
        if (entry.type != AsciiType || entry.count == 0)
            return std::nullopt;
        const std::size_t length = std::size_t(std::min<std::uint64_t>(entry.count, size + 1));
        std::vector<char> chars(length);
        const std::size_t inField = m_big ? 8 : 4;
        if (entry.count <= inField)
            std::memcpy(chars.data(), entry.value.data(), length);
        else if (!m_fetch(m_big ? u64(entry.value.data()) : u32(entry.value.data()), length,
                          reinterpret_cast<std::uint8_t*>(chars.data())))
            return std::nullopt;
        const auto end = std::find(chars.begin(), chars.end(), '\0');
        chars.erase(end, chars.end());
        return chars;
    }

private:
    std::uint16_t u16(const std::uint8_t* p) const {
        return m_bigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
    }
    std::uint32_t u32(const std::uint8_t* p) const {
        return m_bigEndian
                   ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                   : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    std::uint64_t u64(const std::uint8_t* p) const {
        const std::uint64_t first = u32(p), second = u32(p + 4);
        return m_bigEndian ? first << 32 | second : second << 32 | first;
    }

    const ExifColourSpace::Fetch& m_fetch;
    bool m_bigEndian = false;
    bool m_big = false;
};
} // namespace

ExifColourSpace::Named ExifColourSpace::read(const std::uint8_t* data, std::size_t size) {
    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
        data += 6;
        size -= 6;
    }
    return read([data, size](std::uint64_t offset, std::size_t bytes, std::uint8_t* out) {
        if (offset > size || bytes > size - offset)
            return false;
        std::memcpy(out, data + offset, bytes);
        return true;
    });
}

ExifColourSpace::Named ExifColourSpace::read(const Fetch& fetch) {
    Reader reader(fetch);
    const auto first = reader.header();
    if (!first)
        return Named::None;
    const auto exifPointer = reader.find(*first, ExifPointerTag);
    const auto exif = exifPointer ? reader.pointer(*exifPointer) : std::nullopt;
    // A pointer back to a directory already read is a loop.
    if (!exif || *exif == *first)
        return Named::None;
    const auto spaceEntry = reader.find(*exif, ColorSpaceTag);
    const auto space = spaceEntry ? reader.shortValue(*spaceEntry) : std::nullopt;
    if (space == AdobeRgbSpace)
        return Named::AdobeRgb;
    if (space != Uncalibrated)
        return Named::None;
    const auto interoperabilityPointer = reader.find(*exif, InteroperabilityPointerTag);
    const auto interoperability =
        interoperabilityPointer ? reader.pointer(*interoperabilityPointer) : std::nullopt;
    if (!interoperability || *interoperability == *first || *interoperability == *exif)
        return Named::None;
    const auto indexEntry = reader.find(*interoperability, InteroperabilityIndexTag);
    const auto index = indexEntry ? reader.text(*indexEntry, 3) : std::nullopt;
    return index && std::string_view(index->data(), index->size()) == "R03" ? Named::AdobeRgb : Named::None;
}
