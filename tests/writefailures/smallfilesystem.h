#pragma once

#include <QString>
#include <QTemporaryDir>

// A tmpfs of a few megabytes, mounted in a mount namespace of the test
// process's own (it must be the only thread when the first one is mounted),
// so it vanishes with the process. Needs the right to mount, as root in the
// build root; otherwise mount() says why not.
class SmallFileSystem final {
public:
    SmallFileSystem() = default;
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Empty when mounted, else the reason it could not be.
    QString mount(int megabytes);
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Fills the free space with a file "filler", then frees `leave` bytes of it
    // again (rounded up to whole pages).
    bool fill(qint64 leave);
    // Every name in the folder but the filler's.
    QStringList entries() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
