#pragma once

// Files that are not regular files, made in a test's own folder: a FIFO, a
// character device, a listening Unix socket, links to them. Each maker
// returns whether it worked.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

namespace specialfiles {

inline bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// A node of the null device (1, 3): writing to it loses the data, reading ends at once.
inline bool makeNullDevice(const QString& path) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

// A socket bound at path; the file stays after the socket is closed.
inline bool makeSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

inline bool makeLink(const QString& target, const QString& path) { return QFile::link(target, path); }

// Whatever is still waiting to open a FIFO for reading gets an empty file:
// undoes a reader's wait if a fault lets one block.
inline void releaseReaders(const QString& fifo) {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

// Kinds of view that are not regular files, each made as name inside folder
// by make; reason is the start of what reading it must say.
struct Kind {
    const char* name;
    std::function<bool(const QString& folder, const QString& name)> make;
    const char* reason;
};

inline std::vector<Kind> irregularViews() {
    return {
        {"a FIFO", [](const QString& f, const QString& n) { return makeFifo(f + "/" + n); },
         "it is a FIFO, not a regular file"},
        {"a link to a FIFO",
         [](const QString& f, const QString& n) {
             return makeFifo(f + "/fifo") && makeLink(f + "/fifo", f + "/" + n);
         },
         "it is a FIFO, not a regular file"},
        {"the zero device",
         [](const QString& f, const QString& n) { return makeLink("/dev/zero", f + "/" + n); },
         "it is a device, not a regular file"},
        {"a link to a link to the zero device",
         [](const QString& f, const QString& n) {
             return makeLink("/dev/zero", f + "/zero") && makeLink(f + "/zero", f + "/" + n);
         },
         "it is a device, not a regular file"},
        {"a directory", [](const QString& f, const QString& n) { return QDir(f).mkdir(n); },
         "it is a directory, not a regular file"},
        {"a socket", [](const QString& f, const QString& n) { return makeSocket(f + "/" + n); },
         "it is a socket, not a regular file"},
    };
}

} // namespace specialfiles
