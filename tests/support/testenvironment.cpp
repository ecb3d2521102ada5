#include "support/testenvironment.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir>& folder() {
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void TestEnvironment::isolateUserFolders() {
    folder() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tessaloom-test-XXXXXX");
    const QByteArray base = folder()->path().toLocal8Bit();
    for (const char* name :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray path = base + "/" + QByteArray(name).toLower();
        QDir().mkpath(QString::fromLocal8Bit(path));
        QFile::setPermissions(QString::fromLocal8Bit(path),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv(name, path.constData(), 1);
    }
}

QString TestEnvironment::root() { return folder() ? folder()->path() : QString(); }
