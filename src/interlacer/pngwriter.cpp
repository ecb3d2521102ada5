#include "interlacer/pngwriter.h"

#include "interlacer/deflatestream.h"

#include "common/devicewriter.h"
#include "common/safesavefile.h"
#include "common/statusbuilder.h"

#include <QDebug>
#include <QThread>
#include <QThreadPool>

#include <zlib.h>

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr unsigned int BytesPerPixel = 3;
// Rows a band fetches from its source at once: about a megabyte.
constexpr std::size_t FetchBytes = std::size_t(1) << 20;
// A band holds a few megabytes of rows: big enough that the sync flush and
// the fresh window at its start cost nothing measurable, small enough that
// every thread gets several.
constexpr std::size_t BandBytes = std::size_t(4) << 20;
constexpr unsigned int BandsPerThread = 4;

// Bytes written between two starts of their writing to disk.
constexpr std::uint64_t WritebackBytes = std::uint64_t(16) << 20;

void logCritical(const QString& line) { qCritical().noquote() << line; }

// Starts writing the bytes from .. to of the file to disk without waiting,
// so that the sync before the file replaces the target finds little left.
void startWriteback(int handle, std::uint64_t from, std::uint64_t to) {
#ifdef __linux__
    if (handle >= 0 && to > from)
        ::sync_file_range(handle, off64_t(from), off64_t(to - from), SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
    (void)from;
    (void)to;
#endif
}

void putUint32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value >> 24));
    out.push_back(std::uint8_t(value >> 16));
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

// Length and type; the data follows, then closeChunk adds the checksum.
void openChunk(std::vector<std::uint8_t>& out, const char* type) {
    putUint32(out, 0);
    out.insert(out.end(), type, type + 4);
}

void closeChunk(std::vector<std::uint8_t>& out, std::size_t start) {
    const std::size_t length = out.size() - start - 8;
    const std::uint32_t value = std::uint32_t(length);
    out[start] = std::uint8_t(value >> 24);
    out[start + 1] = std::uint8_t(value >> 16);
    out[start + 2] = std::uint8_t(value >> 8);
    out[start + 3] = std::uint8_t(value);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + start + 4, uInt(length + 4));
    putUint32(out, std::uint32_t(crc));
}

std::vector<std::uint8_t> chunk(const char* type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    openChunk(out, type);
    out.insert(out.end(), data.begin(), data.end());
    closeChunk(out, 0);
    return out;
}

// A PNG keyword: printable Latin-1, no leading, trailing or doubled
// spaces, 1 to 79 characters.
std::vector<std::uint8_t> keyword(const QString& name) {
    std::vector<std::uint8_t> out;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool printable = (u >= 32 && u <= 126) || (u >= 161 && u <= 255);
        if (!printable || (u == ' ' && (out.empty() || out.back() == ' ')))
            continue;
        out.push_back(std::uint8_t(u));
    }
    if (out.size() > 79)
        out.resize(79);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (out.empty()) {
        const char* fallback = "ICC profile";
        out.assign(fallback, fallback + std::strlen(fallback));
    }
    return out;
}

// The iCCP chunk's data: the keyword, its terminator, method 0 (deflate)
// and the zlib stream of the profile; empty when zlib fails.
std::vector<std::uint8_t> iccpData(const QByteArray& icc, const QString& name) {
    std::vector<std::uint8_t> data = keyword(name);
    data.push_back(0);
    data.push_back(0);
    const std::size_t start = data.size();
    uLongf size = compressBound(uLong(icc.size()));
    data.resize(start + size);
    if (compress2(data.data() + start, &size, reinterpret_cast<const Bytef*>(icc.constData()),
                  uLong(icc.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    data.resize(start + size);
    return data;
}

// The two bytes before the deflate data: 32 KB window, the level's class.
std::array<std::uint8_t, 2> zlibHeader(int level) {
    const unsigned int cmf = 0x78;
    const unsigned int levelClass = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
    unsigned int flg = levelClass << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    return {std::uint8_t(cmf), std::uint8_t(flg)};
}

std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

// One filtered row: the filter byte, then the row's bytes.
void filterRow(PngWriter::Filter filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t n,
               std::uint8_t* out) {
    out[0] = std::uint8_t(filter);
    std::uint8_t* o = out + 1;
    switch (filter) {
    case PngWriter::Filter::None:
    case PngWriter::Filter::Adaptive:
        out[0] = 0;
        std::memcpy(o, row, n);
        return;
    case PngWriter::Filter::Sub:
        for (std::size_t i = 0; i < n; ++i)
            o[i] = std::uint8_t(row[i] - (i >= BytesPerPixel ? row[i - BytesPerPixel] : 0));
        return;
    case PngWriter::Filter::Up:
        for (std::size_t i = 0; i < n; ++i)
            o[i] = std::uint8_t(row[i] - above[i]);
        return;
    case PngWriter::Filter::Average:
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned int left = i >= BytesPerPixel ? row[i - BytesPerPixel] : 0;
            o[i] = std::uint8_t(row[i] - ((left + above[i]) >> 1));
        }
        return;
    case PngWriter::Filter::Paeth:
        for (std::size_t i = 0; i < n; ++i) {
            const int left = i >= BytesPerPixel ? row[i - BytesPerPixel] : 0;
            const int corner = i >= BytesPerPixel ? above[i - BytesPerPixel] : 0;
            o[i] = std::uint8_t(row[i] - paeth(left, above[i], corner));
        }
        return;
    }
}

std::uint64_t magnitude(const std::uint8_t* filtered, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t i = 1; i <= n; ++i)
        sum += std::uint64_t(std::abs(int(std::int8_t(filtered[i]))));
    return sum;
}

// Tries every filter and keeps the one with the smallest sum of magnitudes.
void filterAdaptive(const std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::uint8_t* out,
                    std::vector<std::uint8_t>& scratch) {
    scratch.resize(n + 1);
    filterRow(PngWriter::Filter::None, row, above, n, out);
    std::uint64_t best = magnitude(out, n);
    for (PngWriter::Filter f : {PngWriter::Filter::Sub, PngWriter::Filter::Up, PngWriter::Filter::Average,
                                PngWriter::Filter::Paeth}) {
        filterRow(f, row, above, n, scratch.data());
        const std::uint64_t sum = magnitude(scratch.data(), n);
        if (sum < best) {
            best = sum;
            std::memcpy(out, scratch.data(), n + 1);
        }
    }
}

// One band of rows, filtered and deflated on a pool thread into a whole
// IDAT chunk.
struct Band {
    unsigned int first = 0;
    unsigned int rows = 0;
    bool isFirst = false;
    bool isLast = false;
    std::vector<std::uint8_t> chunk;
    uLong adler = 1;
    std::size_t rawBytes = 0;
    double rowSeconds = 0.0;
    double deflateSeconds = 0.0;
    bool done = false;
    bool failed = false;
};

class BandEncoder {
public:
    BandEncoder(unsigned int width, int level, PngWriter::Filter filter, DeflateStream::Engine engine,
                const PngWriter::RowSource& source, const std::atomic<bool>& stop)
        : m_rowBytes(std::size_t(width) * BytesPerPixel)
        , m_level(level)
        , m_filter(filter)
        , m_engine(engine)
        , m_source(source)
        , m_stop(stop)
        , m_unchanged(m_rowBytes + 1, 0) {
        m_unchanged[0] = std::uint8_t(PngWriter::Filter::Up);
        m_unchangedAdler = DeflateStream::adler32(1, m_unchanged.data(), m_unchanged.size());
    }

    // False when the source failed, memory ran out or the write was stopped.
    bool encode(Band& band) const {
        try {
            return run(band);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

private:
    bool run(Band& band) const {
        DeflateStream stream(m_engine, DeflateStream::levelFor(m_engine, m_level));
        if (!stream.isValid())
            return false;

        openChunk(band.chunk, "IDAT");
        if (band.isFirst) {
            const auto header = zlibHeader(m_level);
            band.chunk.insert(band.chunk.end(), header.begin(), header.end());
        }
        const unsigned int perFetch = unsigned(
            std::clamp<std::size_t>(FetchBytes / std::max<std::size_t>(m_rowBytes, 1), 1, band.rows));
        // The row above the band's first, then each fetch of rows below it.
        std::vector<std::uint8_t> rows(m_rowBytes * (std::size_t(perFetch) + 1), 0);
        std::vector<std::uint8_t> filtered(m_rowBytes + 1), scratch;
        auto start = Clock::now();
        if (band.first > 0 && !m_source(band.first - 1, 1, rows.data()))
            return false;
        band.rowSeconds += secondsSince(start);

        for (unsigned int done = 0; done < band.rows; done += perFetch) {
            if (m_stop.load(std::memory_order_relaxed))
                return false;
            const unsigned int count = std::min(perFetch, band.rows - done);
            start = Clock::now();
            if (!m_source(band.first + done, count, rows.data() + m_rowBytes))
                return false;
            const auto filterStart = Clock::now();
            band.rowSeconds += std::chrono::duration<double>(filterStart - start).count();
            for (unsigned int r = 0; r < count; ++r) {
                const std::uint8_t* above = rows.data() + std::size_t(r) * m_rowBytes;
                const std::uint8_t* row = above + m_rowBytes;
                if (!addRow(stream, band, row, above, filtered, scratch))
                    return false;
            }
            // The last row of this fetch is the row above the next one.
            std::memcpy(rows.data(), rows.data() + std::size_t(count) * m_rowBytes, m_rowBytes);
            band.deflateSeconds += secondsSince(filterStart);
        }
        start = Clock::now();
        if (!stream.end(band.isLast, band.chunk))
            return false;
        band.deflateSeconds += secondsSince(start);
        return true;
    }

    bool addRow(DeflateStream& stream, Band& band, const std::uint8_t* row, const std::uint8_t* above,
                std::vector<std::uint8_t>& filtered, std::vector<std::uint8_t>& scratch) const {
        band.rawBytes += filtered.size();
        // A stretched print repeats rows; under the Up filter they are zeros.
        if (m_filter == PngWriter::Filter::Up && std::memcmp(row, above, m_rowBytes) == 0) {
            band.adler = adler32_combine(band.adler, m_unchangedAdler, z_off_t(m_unchanged.size()));
            return stream.add(m_unchanged.data(), m_unchanged.size(), band.chunk);
        }
        if (m_filter == PngWriter::Filter::Adaptive)
            filterAdaptive(row, above, m_rowBytes, filtered.data(), scratch);
        else
            filterRow(m_filter, row, above, m_rowBytes, filtered.data());
        band.adler = DeflateStream::adler32(std::uint32_t(band.adler), filtered.data(), filtered.size());
        return stream.add(filtered.data(), filtered.size(), band.chunk);
    }

    std::size_t m_rowBytes;
    int m_level;
    PngWriter::Filter m_filter;
    DeflateStream::Engine m_engine;
    const PngWriter::RowSource& m_source;
    const std::atomic<bool>& m_stop;
    // The filtered form of a row equal to the one above under the Up filter.
    std::vector<std::uint8_t> m_unchanged;
    uLong m_unchangedAdler;
};

void reportSaving(StatusController& controller, int percentage) {
    controller.setStatus(StatusBuilder::builder()
                             ->setMessage(QCoreApplication::translate("Image", "Saving image"))
                             ->setValue(static_cast<std::uint8_t>(percentage))
                             ->setIndeterminate(false)
                             ->setInterruptible(true)
                             ->setState(Status::Running)
                             ->build());
}
} // namespace

PngWriter::PngWriter(unsigned int width, unsigned int height)
    : m_width(width)
    , m_height(height) {}

void PngWriter::setResolution(double x, double y) {
    m_xResolution = x;
    m_yResolution = y;
}

void PngWriter::setIccProfile(const QByteArray& icc, const QString& name) {
    m_icc = icc;
    m_iccName = name;
}

void PngWriter::setCompressionLevel(int level) { m_level = std::clamp(level, 0, 9); }

void PngWriter::setFilter(Filter filter) { m_filter = filter; }

void PngWriter::setDeflateEngine(DeflateStream::Engine engine) { m_engine = engine; }

void PngWriter::setRowsRead(std::function<void()> rowsRead) { m_rowsRead = std::move(rowsRead); }

void PngWriter::setMaxThreadCount(int count) { m_threads = count; }

void PngWriter::setBandHeight(unsigned int rows) { m_bandHeight = rows; }

unsigned int PngWriter::bandHeight(int threads) const {
    if (m_bandHeight > 0)
        return std::min(m_bandHeight, std::max(m_height, 1u));
    const std::size_t rowBytes = std::max<std::size_t>(std::size_t(m_width) * BytesPerPixel, 1);
    const unsigned int bands = unsigned(std::max(threads, 1)) * BandsPerThread;
    const unsigned int even = (m_height + bands - 1) / bands;
    const auto largest = unsigned(std::max<std::size_t>(BandBytes / rowBytes, 1));
    return std::clamp(even, 1u, largest);
}

void PngWriter::fail(const QString& reason, const QString& logLine) {
    m_errorString = reason;
    logCritical(logLine);
}

bool PngWriter::write(const QString& path, const RowSource& source,
                      const std::shared_ptr<StatusController>& controller) {
    const auto begin = Clock::now();
    m_errorString.clear();
    m_interrupted = false;
    m_timings = Timings{};
    if (m_width == 0 || m_height == 0 || m_width > 0x7fffffffu || m_height > 0x7fffffffu) {
        m_errorString = tr("There is no image to save");
        return false;
    }
    if (controller && controller->isInterrupted()) {
        m_interrupted = true;
        return false;
    }

    const std::vector<std::uint8_t> iccp =
        m_icc.isEmpty() ? std::vector<std::uint8_t>() : iccpData(m_icc, m_iccName);
    if (!m_icc.isEmpty() && iccp.empty()) {
        fail(tr("Cannot encode the image"), "Error compressing the colour profile");
        return false;
    }

    SafeSaveFile file(path);
    // A cancel that arrives while the rows reach the disk, the last sync
    // included, still keeps the target untouched; only the rename cannot be undone.
    file.setCancelCheck([&controller] { return controller && controller->isInterrupted(); });
    const auto writeAll = [&](const std::vector<std::uint8_t>& bytes) {
        // Writes the rest after a short write, so that a full disk gives its cause.
        if (DeviceWriter::writeAll(file, reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())))
            return true;
        fail(tr("Cannot write the image file \"%1\": %2").arg(path, file.errorString()),
             QString("Error writing image file \"%1\"").arg(path));
        logCritical(QString("%1 bytes could not be written").arg(bytes.size()));
        return false;
    };
    // Unbuffered (the chunks are large), so that a full disk fails a write with its cause.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(tr("Cannot write the image file \"%1\": %2").arg(path, file.errorString()),
             QString("Error opening write only image file \"%1\"").arg(path));
        return false;
    }

    std::vector<std::uint8_t> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    putUint32(ihdr, m_width);
    putUint32(ihdr, m_height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, standard filters, not interlaced
    const std::vector<std::uint8_t> ihdrChunk = chunk("IHDR", ihdr);
    head.insert(head.end(), ihdrChunk.begin(), ihdrChunk.end());
    if (!iccp.empty()) {
        const std::vector<std::uint8_t> iccpChunk = chunk("iCCP", iccp);
        head.insert(head.end(), iccpChunk.begin(), iccpChunk.end());
    }
    if (m_xResolution > 0.0 && m_yResolution > 0.0) {
        // Pixels per metre, truncated as the image library has always written them.
        std::vector<std::uint8_t> phys;
        putUint32(phys, std::uint32_t((100.0 * m_xResolution + 0.5) / 2.54));
        putUint32(phys, std::uint32_t((100.0 * m_yResolution + 0.5) / 2.54));
        phys.push_back(1);
        const std::vector<std::uint8_t> physChunk = chunk("pHYs", phys);
        head.insert(head.end(), physChunk.begin(), physChunk.end());
    }
    if (!writeAll(head))
        return false;

    const int threads = m_threads > 0 ? m_threads : QThread::idealThreadCount();
    const unsigned int rowsPerBand = bandHeight(threads);
    const unsigned int bandCount = (m_height + rowsPerBand - 1) / rowsPerBand;
    std::vector<Band> bands(bandCount);
    for (unsigned int b = 0; b < bandCount; ++b) {
        bands[b].first = b * rowsPerBand;
        bands[b].rows = std::min(rowsPerBand, m_height - bands[b].first);
        bands[b].isFirst = b == 0;
        bands[b].isLast = b + 1 == bandCount;
    }

    std::mutex mutex;
    std::condition_variable bandDone;
    std::atomic<bool> stop = false;
    const BandEncoder encoder(m_width, m_level, m_filter,
                              m_engine.value_or(DeflateStream::engineFor(m_level)), source, stop);
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(threads, 1));
    // Bands started ahead of the one being written: bounds the memory of
    // finished bands waiting for their turn.
    const unsigned int ahead = unsigned(std::max(threads, 1)) * 2;
    unsigned int started = 0;
    const auto startBands = [&](unsigned int upTo) {
        for (; started < std::min(upTo, bandCount); ++started) {
            Band* band = &bands[started];
            pool.start([band, &encoder, &mutex, &bandDone] {
                const bool encoded = encoder.encode(*band);
                {
                    std::lock_guard lock(mutex);
                    band->failed = !encoded;
                    band->done = true;
                }
                bandDone.notify_all();
            });
        }
    };

    bool succeeded = true;
    std::uint64_t written = head.size(), writtenBack = 0;
    uLong adler = adler32(0L, Z_NULL, 0);
    int reported = -1;
    startBands(ahead);
    for (unsigned int b = 0; b < bandCount; ++b) {
        Band& band = bands[b];
        {
            std::unique_lock lock(mutex);
            bandDone.wait(lock, [&band] { return band.done; });
        }
        if (controller && controller->isInterrupted()) {
            m_interrupted = true;
            succeeded = false;
            break;
        }
        if (band.failed) {
            m_errorString = tr("Cannot encode the image");
            logCritical("Error writing image to BLOB");
            succeeded = false;
            break;
        }
        closeChunk(band.chunk, 0);
        const auto writeStart = Clock::now();
        if (!writeAll(band.chunk)) {
            succeeded = false;
            break;
        }
        written += band.chunk.size();
        if (written - writtenBack >= WritebackBytes) {
            startWriteback(file.handle(), writtenBack, written);
            writtenBack = written;
            // A sync begun near the end would only hold up the commit's own.
            if (std::uint64_t(b + 1) * 8 < std::uint64_t(bandCount) * 7)
                file.syncInBackground();
        }
        m_timings.writing += secondsSince(writeStart);
        m_timings.rows += band.rowSeconds;
        m_timings.deflating += band.deflateSeconds;
        adler = adler32_combine(adler, band.adler, z_off_t(band.rawBytes));
        std::vector<std::uint8_t>().swap(band.chunk);
        startBands(b + 1 + ahead);
        const int percentage = int(std::uint64_t(b + 1) * 100 / bandCount);
        if (controller && percentage != reported) {
            reportSaving(*controller, percentage);
            reported = percentage;
        }
    }
    stop = true;
    pool.waitForDone();
    if (!succeeded)
        return false;
    if (m_rowsRead)
        m_rowsRead();

    // The stream's checksum in an IDAT of its own, then the end.
    std::vector<std::uint8_t> tail;
    openChunk(tail, "IDAT");
    putUint32(tail, std::uint32_t(adler));
    closeChunk(tail, 0);
    const std::size_t end = tail.size();
    openChunk(tail, "IEND");
    closeChunk(tail, end);
    const auto writeStart = Clock::now();
    if (!writeAll(tail))
        return false;
    const auto commitStart = Clock::now();
    if (!file.commit()) {
        if (file.wasCancelled()) {
            m_interrupted = true;
            return false;
        }
        fail(tr("Cannot write the image file \"%1\": %2").arg(path, file.errorString()),
             QString("Error writing image file \"%1\"").arg(path));
        return false;
    }
    m_timings.committing = secondsSince(commitStart);
    m_timings.writing += secondsSince(writeStart);
    m_timings.total = secondsSince(begin);
    return true;
}
