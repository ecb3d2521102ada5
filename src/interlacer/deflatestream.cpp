/*
 * Compresses rows into a raw deflate stream through one of two libraries behind a common
 * interface. The engine is fixed at construction; add() feeds it bytes and end() drains it, both
 * appending to the caller's vector by way of a scratch buffer that belongs to the thread. Check
 * isValid() before the first add(), and call end() after the last one, since an engine may hold
 * back output until then.
 */
#include "interlacer/deflatestream.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>

namespace {
// Deflate output is taken this many bytes at a time.
constexpr std::size_t OutputStep = std::size_t(256) << 10;

// Streams on the same thread can share this buffer because its content is copied to the caller's
// vector before the next engine call.
std::vector<std::uint8_t>& stage() {
    thread_local std::vector<std::uint8_t> buffer(OutputStep);
    return buffer;
}

// The working memory igzip needs grows with its level, and the caller has to provide it.
std::uint32_t igzipBufferSize(int level) {
    switch (level) {
    case 1: return ISAL_DEF_LVL1_DEFAULT;
    case 2: return ISAL_DEF_LVL2_DEFAULT;
    case 3: return ISAL_DEF_LVL3_DEFAULT;
    default: return ISAL_DEF_LVL0_DEFAULT;
    }
}
} // namespace

// The state of whichever engine the stream uses.
class DeflateStream::Engines {
public:
    Engines(Engine engine, int level)
        : m_engine(engine) {
        if (engine == Engine::Zlib) {
            // Negative window bits ask zlib for raw deflate without header or checksum, with a 32
            // KB window (2 to the 15th).
            m_valid = deflateInit2(&m_zlib, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) == Z_OK;
            return;
        }
        isal_deflate_init(&m_igzip);
        m_igzip.level = std::uint32_t(std::clamp(level, 0, ISAL_DEF_MAX_LEVEL));
        // igzip keeps a pointer to this memory without owning it, so the vector is a member and
        // keeps its size while the stream lives.
        m_levelBuffer.resize(igzipBufferSize(int(m_igzip.level)));
        m_igzip.level_buf = m_levelBuffer.empty() ? nullptr : m_levelBuffer.data();
        m_igzip.level_buf_size = std::uint32_t(m_levelBuffer.size());
        m_igzip.gzip_flag = IGZIP_DEFLATE;
        m_valid = true;
    }

    ~Engines() {
        // deflateEnd only suits a stream that deflateInit2 has set up; igzip holds nothing to
        // free.
        if (m_engine == Engine::Zlib && m_valid)
            deflateEnd(&m_zlib);
    }

    bool isValid() const { return m_valid; }

    // Runs deflate until the input is used up and the requested flush is complete. The size must
    // fit in 32 bits, the width of zlib's counter.
    bool zlib(const std::uint8_t* data, std::size_t size, int flush, std::vector<std::uint8_t>& out) {
        std::vector<std::uint8_t>& buffer = stage();
        m_zlib.next_in = const_cast<Bytef*>(data);
        m_zlib.avail_in = uInt(size);
        while (true) {
            m_zlib.next_out = buffer.data();
            m_zlib.avail_out = uInt(buffer.size());
            const int result = deflate(&m_zlib, flush);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - m_zlib.avail_out));
            if (result == Z_STREAM_ERROR)
                return false;
            if (flush == Z_FINISH) {
                // Finishing may take several rounds of output, and only Z_STREAM_END says that the
                // final block is out.
                if (result == Z_STREAM_END)
                    return true;
            } else if (m_zlib.avail_out != 0 && m_zlib.avail_in == 0) {
                // Space left in the buffer means zlib had nothing more to write. A completely full
                // buffer may hide pending output, so the loop goes round again.
                return true;
            }
        }
    }

    // The same loop for igzip, which learns of the stream's end from a flag of its own and not
    // from the flush mode.
    bool igzip(const std::uint8_t* data, std::size_t size, int flush, bool last,
               std::vector<std::uint8_t>& out) {
        std::vector<std::uint8_t>& buffer = stage();
        m_igzip.next_in = const_cast<std::uint8_t*>(data);
        m_igzip.avail_in = std::uint32_t(size);
        m_igzip.flush = std::uint16_t(flush);
        m_igzip.end_of_stream = last ? 1 : 0;
        while (true) {
            m_igzip.next_out = buffer.data();
            m_igzip.avail_out = std::uint32_t(buffer.size());
            if (isal_deflate(&m_igzip) != COMP_OK)
                return false;
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - m_igzip.avail_out));
            if (last) {
                // igzip has no return code for the end, so its internal state is asked whether the
                // trailing bits are written.
                if (m_igzip.internal_state.state == ZSTATE_END)
                    return true;
            } else if (m_igzip.avail_out != 0 && m_igzip.avail_in == 0) {
                return true;
            }
        }
    }

    Engine engine() const { return m_engine; }

private:
    Engine m_engine;
    bool m_valid = false;
    // zlib's state points back at this struct, so the object must stay where it was built.
    z_stream m_zlib{};
    isal_zstream m_igzip{};
    std::vector<std::uint8_t> m_levelBuffer;
};

DeflateStream::DeflateStream(Engine engine, int level)
    : m_engines(std::make_unique<Engines>(engine, level)) {}

// Defined here because Engines must be a complete type when the pointer deletes it.
DeflateStream::~DeflateStream() = default;

DeflateStream::Engine DeflateStream::engineFor(int zlibLevel) {
    // Level 0, which stores without compressing, also goes to zlib.
    return zlibLevel >= 1 && zlibLevel <= 3 ? Engine::Igzip : Engine::Zlib;
}

int DeflateStream::levelFor(Engine engine, int zlibLevel) {
    // igzip 3 is no smaller than 2 on print rows and five times slower.
    return engine == Engine::Igzip ? std::clamp(zlibLevel, 0, 2) : zlibLevel;
}

bool DeflateStream::isValid() const { return m_engines->isValid(); }

bool DeflateStream::add(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (m_engines->engine() == Engine::Zlib)
        return m_engines->zlib(data, size, Z_NO_FLUSH, out);
    return m_engines->igzip(data, size, NO_FLUSH, false, out);
}

// No new input is given; the call only pushes out what the engine still holds.
bool DeflateStream::end(bool last, std::vector<std::uint8_t>& out) {
    if (m_engines->engine() == Engine::Zlib)
        return m_engines->zlib(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH, out);
    return m_engines->igzip(nullptr, 0, last ? NO_FLUSH : SYNC_FLUSH, last, out);
}

// Independent of the engine in use. A new checksum starts from 1.
std::uint32_t DeflateStream::adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
    return isal_adler32(adler, data, size);
}
