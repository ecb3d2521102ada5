#pragma once

#include "interlacer/deflatestream.h"

#include "common/statuscontroller.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Writes an 8-bit RGB PNG file from rows made on demand. The rows are cut
// into bands that a private pool filters and deflates side by side; the
// bands' streams join into one zlib stream (every band but the last ends on a
// byte boundary with a sync flush, and the checksums are combined), written
// in order through a temporary file that replaces the target only once the
// whole file is on disk. Used by one thread at a time; the row source is
// called from the pool's threads.
class PngWriter {
    Q_DECLARE_TR_FUNCTIONS(PngWriter)
public:
    // The PNG row filters, and Adaptive: per row the filter whose output has
    // the smallest sum of magnitudes.
    enum class Filter { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4, Adaptive = 5 };

    // Fills rows first .. first + count - 1, width x 3 bytes each, red, green,
    // blue. Called from several threads at once for different rows; false
    // stops the write.
    using RowSource = std::function<bool(unsigned int first, unsigned int count, std::uint8_t* rgb)>;

    // Where the time of the last write went: the thread-seconds of making
    // rows and of filtering and deflating, and the seconds of writing the
    // file (committing included), of committing it (the sync and the
    // rename) and of the whole write.
    struct Timings {
        double rows = 0.0;
        double deflating = 0.0;
        double writing = 0.0;
        double committing = 0.0;
        double total = 0.0;
    };

    PngWriter(unsigned int width, unsigned int height);

    // Pixels per inch, stored in the file in pixels per metre; 0 leaves the
    // resolution out.
    void setResolution(double x, double y);
    // An ICC profile the file carries (an iCCP chunk) under the name, made a
    // PNG keyword: Latin-1, 1 to 79 characters, "ICC profile" when nothing
    // of it is left. Empty bytes leave the chunk out.
    void setIccProfile(const QByteArray& icc, const QString& name);
    // zlib level, 0 (stored) to 9.
    void setCompressionLevel(int level);
    void setFilter(Filter filter);
    // The deflate engine; unless set, the one DeflateStream chooses for the level.
    void setDeflateEngine(DeflateStream::Engine engine);
    // Called once every row has been read, before the file is synced and
    // renamed: what the rows were made from may go.
    void setRowsRead(std::function<void()> rowsRead);
    // At most this many threads; below 1 means the ideal thread count.
    void setMaxThreadCount(int count);
    // Rows per band; 0 chooses from the size of a row.
    void setBandHeight(unsigned int rows);

    // With a controller it reports "Saving image" per band written and stops
    // when interrupted (wasInterrupted, result false, target untouched).
    bool write(const QString& path, const RowSource& source,
               const std::shared_ptr<StatusController>& controller);

    QString errorString() const { return m_errorString; }
    bool wasInterrupted() const { return m_interrupted; }
    Timings timings() const { return m_timings; }

    // The rows of the band plan for the given settings: useful to tests that
    // put a band boundary on a given row.
    unsigned int bandHeight(int threads) const;

private:
    void fail(const QString& reason, const QString& logLine);

    unsigned int m_width;
    unsigned int m_height;
    double m_xResolution = 0.0;
    double m_yResolution = 0.0;
    QByteArray m_icc;
    QString m_iccName;
    int m_level = 1;
    Filter m_filter = Filter::Up;
    std::optional<DeflateStream::Engine> m_engine;
    std::function<void()> m_rowsRead;
    int m_threads = 0;
    unsigned int m_bandHeight = 0;
    QString m_errorString;
    bool m_interrupted = false;
    Timings m_timings;
};
