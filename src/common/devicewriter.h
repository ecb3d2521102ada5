#pragma once

#include <QtGlobal>

class QIODevice;

// Writes a whole block to a device. A file that takes only part of a block (a
// disk that fills up) reports that short write without a cause; writing the
// rest then fails with it, so errorString() says why.
class DeviceWriter final {
public:
    DeviceWriter() = delete;

    static bool writeAll(QIODevice& device, const char* data, qint64 size);
};
