#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QString>

// Opening files that must be regular files: a FIFO, a device, a socket or a
// folder (also behind a link) is refused at once instead of being waited on
// or read without end.
class RegularFile final {
    Q_DECLARE_TR_FUNCTIONS(RegularFile)

public:
    // Why path, after following links, is not a regular file; empty when it is
    // one or when it cannot be looked at (opening it then tells why).
    static QString problem(const QString& path);
    // Opens path read-only into file without blocking on a FIFO. On failure
    // returns false with the reason: the system's error, or what problem gives.
    static bool open(QFile& file, const QString& path, QString& reason);
};
