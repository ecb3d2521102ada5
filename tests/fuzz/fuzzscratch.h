#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

// The folder a fuzz target works in. Under run-fuzzer it is an empty folder at a
// fixed path, so that no random name reaches what the target compares and runs
// repeat; a replay by hand gets a fresh temporary folder.
class FuzzScratch final {
public:
    static QString path() {
        static const QString folder = chosen();
        return folder;
    }

private:
    static QString chosen() {
        const QByteArray fixed = qgetenv("TESSALOOM_FUZZ_SCRATCH");
        if (!fixed.isEmpty() && QDir().mkpath(QString::fromLocal8Bit(fixed)))
            return QString::fromLocal8Bit(fixed);
        static QTemporaryDir temporary(QDir::tempPath() + "/tessaloom-fuzz-XXXXXX");
        return temporary.isValid() ? temporary.path() : QString();
    }
};
