/*
 * Builds EXIF blocks as TIFF structures and puts them into picture files. withExif describes the
 * directories as lists of entries that point to each other by index, and Layout turns the lists
 * into bytes once it knows where each directory falls. False pointers are set in withExif, a false
 * entry count in laidOut. For JPEG and PNG, write has ColourCharts write the picture first and
 * then inserts the block into that file; a TIFF is made here whole.
 */
#include "support/exifviews.h"

#include <QFile>

#include <array>
#include <vector>

namespace {

using ExifViews::Damage;
using ExifViews::Exif;

constexpr std::uint16_t Ascii = 2, Short = 3, Long = 4, Undefined = 7;

// One entry of a directory: its value as stored (little or big endian as the
// block is), or a pointer to a directory or to data laid out later.
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    // Counts values, not bytes: three Short values give 3 here and six bytes in value.
    std::uint32_t count;
    QByteArray value;     // the value's bytes when pointsTo is none
    int pointsTo = -1;    // a directory's index, or PixelData, or Outside
    std::uint32_t shift = 0;
};
// Kept above the directory indices, of which withExif makes at most three, so that pointsTo can
// hold either.
constexpr int PixelData = 100, Outside = 101;

class Layout {
public:
    explicit Layout(bool bigEndian)
        : m_big(bigEndian) {}

    QByteArray u16(std::uint16_t v) const {
        const char bytes[2] = {char(m_big ? v >> 8 : v), char(m_big ? v : v >> 8)};
        return QByteArray(bytes, 2);
    }
    QByteArray u32(std::uint32_t v) const {
        return m_big ? u16(std::uint16_t(v >> 16)) + u16(std::uint16_t(v))
                     : u16(std::uint16_t(v)) + u16(std::uint16_t(v >> 16));
    }

    // Lays out the header, the directories in order (each entry's value in
    // place when it fits in four bytes, else after the directories), then the
    // pixel data. lyingCount replaces the entry count of that directory.
    QByteArray bytes(const std::vector<std::vector<Entry>>& directories, const QByteArray& pixels,
                     int lyingCount = -1, int lyingDirectory = -1) const {
        // Directory positions are worked out before writing, since an entry may point forward or
        // back. Each takes 2 bytes of count, 12 an entry and 4 for the next offset: after the
        // 8-byte header, two entries take 30 bytes and put the next directory at 38.
        std::vector<std::uint32_t> at;
        std::uint32_t offset = 8;
        for (const auto& directory : directories) {
            at.push_back(offset);
            offset += 2 + 12 * std::uint32_t(directory.size()) + 4;
        }
        const std::uint32_t valuesAt = offset;
        std::uint32_t valuesSize = 0;
        // Must add up the same values, with the same padding to an even size, as the writing loop
        // below; otherwise pixelsAt would miss the pixels.
        for (const auto& directory : directories)
            for (const Entry& entry : directory)
                if (entry.pointsTo < 0 && entry.value.size() > 4)
                    valuesSize += std::uint32_t(entry.value.size() + entry.value.size() % 2);
        const std::uint32_t pixelsAt = valuesAt + valuesSize;
        const std::uint32_t end = pixelsAt + std::uint32_t(pixels.size());

        QByteArray out = m_big ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
        out += u32(at.front());
        QByteArray values;
        for (std::size_t d = 0; d < directories.size(); ++d) {
            const auto& directory = directories[d];
            // Only the written number changes; the offsets above come from the real size, so the
            // rest of the layout stays right. The default of -1 matches no directory.
            const int count = int(d) == lyingDirectory ? lyingCount : int(directory.size());
            out += u16(std::uint16_t(count));
            for (const Entry& entry : directory) {
                out += u16(entry.tag) + u16(entry.type) + u32(entry.count);
                if (entry.pointsTo == PixelData) {
                    out += u32(pixelsAt);
                } else if (entry.pointsTo == Outside) {
                    out += u32(end + 4096);
                } else if (entry.pointsTo >= 0) {
                    out += u32(at[std::size_t(entry.pointsTo)]);
                } else if (entry.value.size() <= 4) {
                    // Short values stand at the left of the field in both byte orders: a Short of
                    // 1 in big endian is 00 01 00 00.
                    out += entry.value + QByteArray(4 - entry.value.size(), '\0');
                } else {
                    out += u32(valuesAt + std::uint32_t(values.size()));
                    values += entry.value;
                    if (values.size() % 2)
                        values += '\0';
                }
            }
            // No next directory: the EXIF and Interoperability directories are reached through
            // pointers alone.
            out += u32(0);
        }
        return out + values + pixels;
    }

private:
    bool m_big;
};

// The EXIF directory and, when there is an index, the Interoperability
// directory, as directories first and second after the one given.
std::vector<std::vector<Entry>> withExif(const Layout& layout, std::vector<Entry> first, const Exif& exif) {
    // These must match the order in which the directories are put together below.
    const int exifIndex = 1, interopIndex = 2;
    Entry exifPointer{0x8769, Long, 1, {}, exifIndex};
    if (exif.damage == Damage::ExifPointerOutside)
        exifPointer.pointsTo = Outside;
    if (exif.damage == Damage::ExifPointerToFirst)
        exifPointer.pointsTo = 0;
    first.push_back(exifPointer);
    std::vector<Entry> exifDirectory{{0x9000, Undefined, 4, "0231"}};
    if (exif.colorSpace)
        exifDirectory.push_back({0xA001, Short, 1, layout.u16(*exif.colorSpace)});
    // Without an index there is no pointer to damage, so the two Interop kinds then change
    // nothing.
    if (!exif.index.isEmpty()) {
        Entry interopPointer{0xA005, Long, 1, {}, interopIndex};
        if (exif.damage == Damage::InteropPointerOutside)
            interopPointer.pointsTo = Outside;
        if (exif.damage == Damage::InteropPointerToExif)
            interopPointer.pointsTo = exifIndex;
        exifDirectory.push_back(interopPointer);
    }
    std::vector<std::vector<Entry>> directories{std::move(first), std::move(exifDirectory)};
    if (!exif.index.isEmpty()) {
        // The count of an Ascii value includes its closing null; an index of three characters then
        // takes four bytes and fits in the entry.
        const QByteArray index = exif.index + '\0';
        directories.push_back(
            {{0x0001, Ascii, std::uint32_t(index.size()), index}, {0x0002, Undefined, 4, "0100"}});
    }
    return directories;
}

QByteArray laidOut(const Layout& layout, const std::vector<std::vector<Entry>>& directories, const Exif& exif,
                   const QByteArray& pixels = {}) {
    if (exif.damage == Damage::ExifCountLies)
        return layout.bytes(directories, pixels, 0x7FFF, 1);
    return layout.bytes(directories, pixels);
}

// The CRC of PNG chunks, taken bit by bit from the low end: it starts with all bits set and is
// inverted at the end.
std::uint32_t crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

QByteArray bigEndian32(std::uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An uncompressed 8-bit RGB TIFF whose first directory points to the EXIF.
QByteArray tiff(const ColourCharts::Raster& raster, const QByteArray& icc, const Exif& exif) {
    const Layout layout(exif.bigEndian);
    QByteArray pixels;
    pixels.reserve(qsizetype(raster.samples.size()));
    // Samples of 8 bits sit in the low byte of their 16; write lets only such rasters through.
    for (const std::uint16_t sample : raster.samples)
        pixels += char(sample);
    const auto u32 = [&layout](std::uint32_t v) { return layout.u32(v); };
    const auto u16 = [&layout](std::uint16_t v) { return layout.u16(v); };
    // One strip holds the whole picture: its rows are the full height and its byte count is all of
    // pixels.
    std::vector<Entry> first{
        {256, Long, 1, u32(std::uint32_t(raster.width))},
        {257, Long, 1, u32(std::uint32_t(raster.height))},
        {258, Short, 3, u16(8) + u16(8) + u16(8)},
        {259, Short, 1, u16(1)},
        {262, Short, 1, u16(2)},
        {273, Long, 1, {}, PixelData},
        {277, Short, 1, u16(3)},
        {278, Long, 1, u32(std::uint32_t(raster.height))},
        {279, Long, 1, u32(std::uint32_t(pixels.size()))},
        {284, Short, 1, u16(1)},
    };
    if (!icc.isEmpty())
        first.push_back({34675, Undefined, std::uint32_t(icc.size()), icc});
    // Tags in ascending order, as TIFF wants them; the EXIF pointer (34665) before the profile.
    auto directories = withExif(layout, first, exif);
    auto& ifd0 = directories.front();
    std::stable_sort(ifd0.begin(), ifd0.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    return laidOut(layout, directories, exif, pixels);
}

} // namespace

QByteArray ExifViews::block(const Exif& exif) {
    const Layout layout(exif.bigEndian);
    return laidOut(layout, withExif(layout, {{0x0112, Short, 1, layout.u16(1)}}, exif), exif);
}

bool ExifViews::write(const QString& path, const ColourCharts::Raster& raster, const QByteArray& icc,
                      const Exif& exif) {
    // Built here because the EXIF pointer belongs in the file's own first directory, so there is
    // nothing to insert afterwards.
    if (path.endsWith(".tif"))
        return raster.channels == 3 && raster.bits == 8 && writeAll(path, tiff(raster, icc, exif));
    if (!ColourCharts::write(path, raster, icc))
        return false;
    QByteArray file = readAll(path);
    const QByteArray exifBlock = block(exif);
    if (path.endsWith(".jpg")) {
        // APP1 right after the start of the image.
        const QByteArray payload = QByteArray("Exif\0\0", 6) + exifBlock;
        // The segment length counts its own two bytes but not the marker: a block of 110 bytes
        // gives a payload of 116 and a length of 118, stored as 00 76. Two bytes cap it at 0xFFFF;
        // beyond that the picture stays on disk without EXIF.
        const int length = int(payload.size()) + 2;
        if (!file.startsWith("\xFF\xD8") || length > 0xFFFF)
            return false;
        file.insert(2, QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload);
    } else {
        // The eXIf chunk after IHDR (8 bytes of signature, 25 of IHDR).
        const QByteArray chunk = QByteArray("eXIf") + exifBlock;
        // The chunk length covers the block alone, while the CRC also covers the four bytes of the
        // type. Both are big endian whatever byte order the block has.
        file.insert(33, bigEndian32(std::uint32_t(exifBlock.size())) + chunk + bigEndian32(crc32(chunk)));
    }
    return writeAll(path, file);
}
