#pragma once

#include <mkvmuxer/mkvmuxer.h>

class QFileDevice;

namespace mkvmuxer {

// libwebm's output over a file it does not own; leaves the file open at destruction.
class WebmVideoWriter final : public IMkvWriter {
public:
    explicit WebmVideoWriter(QFileDevice* file);
    ~WebmVideoWriter() override;

    int32 Write(const void* buffer, uint32 length) override;
    int64 Position() const override;
    int32 Position(int64 position) override;
    bool Seekable() const override;
    void ElementStartNotify(uint64 elementId, int64 position) override;

private:
    QFileDevice* m_file;
};

} // namespace mkvmuxer
