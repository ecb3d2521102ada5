#include "video/webmvideowriter.h"

#include <QFileDevice>

namespace mkvmuxer {

WebmVideoWriter::WebmVideoWriter(QFileDevice* file)
    : m_file(file) {}

WebmVideoWriter::~WebmVideoWriter() = default;

int32 WebmVideoWriter::Write(const void* buffer, uint32 length) {
    if (!m_file)
        return -1;
    if (length == 0)
        return 0;
    if (!buffer)
        return -1;
    const qint64 written = m_file->write(static_cast<const char*>(buffer), static_cast<qint64>(length));
    return written == static_cast<qint64>(length) ? 0 : -1;
}

int64 WebmVideoWriter::Position() const { return m_file ? m_file->pos() : 0; }

int32 WebmVideoWriter::Position(int64 position) { return m_file && m_file->seek(position) ? 0 : -1; }

bool WebmVideoWriter::Seekable() const { return true; }

void WebmVideoWriter::ElementStartNotify(uint64, int64) {}

} // namespace mkvmuxer
