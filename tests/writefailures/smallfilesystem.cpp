#include "smallfilesystem.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// The mount that holds path: the longest mount point that is a prefix of it.
QString mountPointOf(const QString& path) {
    QFile table("/proc/self/mountinfo");
    if (!table.open(QIODevice::ReadOnly))
        return "/";
    QString best = "/";
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QString point = QString::fromUtf8(fields[4]).replace("\\040", " ");
        if ((path == point || path.startsWith(point + "/")) && point.size() > best.size())
            best = point;
    }
    return best;
}

// The namespace is entered once per process; later mounts go into it too.
QString enterOwnMountNamespace(const QString& folder) {
    static const QString reason = [&folder]() -> QString {
        if (::unshare(CLONE_NEWNS) != 0)
            return QString("cannot enter a mount namespace of its own: %1").arg(std::strerror(errno));
        // Nothing mounted here may reach the namespace the tests were started in. In a
        // chroot "/" is no mount point; the mount that holds the folder is enough then.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
            return {};
        const QByteArray point = QFile::encodeName(mountPointOf(folder));
        if (::mount(nullptr, point.constData(), nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QString("cannot make the mounts private: %1").arg(std::strerror(errno));
        return {};
    }();
    return reason;
}
} // namespace

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString SmallFileSystem::mount(int megabytes) {
    if (!m_dir.isValid())
        return "no temporary folder to mount on";
    if (const QString reason = enterOwnMountNamespace(QDir(m_dir.path()).canonicalPath()); !reason.isEmpty())
        return reason;
    const QByteArray options = QString("size=%1m,mode=0755").arg(megabytes).toLatin1();
    if (::mount("tessaloom-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0)
        return QString("cannot mount a tmpfs: %1").arg(std::strerror(errno));
    m_mounted = true;
    return {};
}

bool SmallFileSystem::fill(qint64 leave) {
    const QByteArray name = QFile::encodeName(filePath("filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    std::vector<char> block(64 * 1024, 'f');
    off_t size = 0;
    // Smaller and smaller writes take the last pages.
    for (std::size_t chunk = block.size(); chunk > 0; chunk /= 2) {
        for (;;) {
            const ssize_t written = ::write(fd, block.data(), chunk);
            if (written <= 0)
                break;
            size += written;
        }
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    const off_t freed = (leave + page - 1) / page * page;
    const bool ok = errno == ENOSPC && ::ftruncate(fd, size > freed ? size - freed : 0) == 0;
    ::close(fd);
    return ok;
}

QStringList SmallFileSystem::entries() const {
    QStringList names =
        QDir(path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    names.removeAll("filler");
    return names;
}
