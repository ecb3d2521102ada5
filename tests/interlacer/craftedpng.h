#pragma once

// PNG files made byte by byte, with headers that claim any size.

#include <QByteArray>

#include <cstdint>

namespace craftedpng {

inline std::uint32_t crcOf(const QByteArray& typeAndData) {
    std::uint32_t table[256];
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    std::uint32_t crc = 0xffffffffu;
    for (char byte : typeAndData)
        crc = table[(crc ^ std::uint8_t(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk;
    const auto u32 = [](QByteArray& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    };
    u32(chunk, std::uint32_t(data.size()));
    chunk += type + data;
    u32(chunk, crcOf(type + data));
    return chunk;
}

// A few hundred bytes whose header claims a picture of width x height;
// interlaced, a reader holds it whole whatever size it reads.
inline QByteArray bytes(std::uint32_t width, std::uint32_t height, bool interlaced = false) {
    QByteArray ihdr;
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.append(char((v >> shift) & 0xff));
    ihdr.append("\x08\x02\x00\x00", 4);
    ihdr.append(interlaced ? '\x01' : '\x00');
    // The first row of black pixels, deflated, and nothing else.
    const QByteArray idat = QByteArray::fromHex("789c63606060000000040001");
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) +
           pngChunk("IEND", {});
}

} // namespace craftedpng
