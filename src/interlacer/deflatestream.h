#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The raw deflate stream of one band of a PNG file's rows, by zlib or by
// ISA-L's igzip. A band but the last ends with a sync flush on a byte
// boundary, so that the bands' streams, made side by side, join into one.
// One thread uses a stream.
class DeflateStream {
public:
    enum class Engine { Zlib, Igzip };

    // zlib levels 0 to 9; igzip levels 0 to 3.
    DeflateStream(Engine engine, int level);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // The engine and its level for a zlib level of the PNG quality: igzip
    // for the fast levels, where it is several times faster for a file a few
    // per cent larger; zlib for the others, where it compresses better.
    static Engine engineFor(int zlibLevel);
    static int levelFor(Engine engine, int zlibLevel);

    // False when the engine could not start (memory).
    bool isValid() const;
    // Deflates the bytes and appends what comes out.
    bool add(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);
    // Flushes to a byte boundary, or finishes the stream for the last band.
    bool end(bool last, std::vector<std::uint8_t>& out);

    // The Adler-32 checksum the zlib stream ends with, continued over the bytes.
    static std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size);

private:
    class Engines;
    std::unique_ptr<Engines> m_engines;
};
