/*
 * Opens a path for reading only when it leads to a regular file, and words the reason when it does
 * not. kindProblem turns a file mode into that reason, empty for a regular file; problem applies
 * it to a path, open to the descriptor it has opened.
 */
#include "viewdecoder/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
QString kindProblem(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISFIFO(mode))
        return RegularFile::tr("it is a FIFO, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return RegularFile::tr("it is a device, not a regular file");
    if (S_ISDIR(mode))
        return RegularFile::tr("it is a directory, not a regular file");
    if (S_ISSOCK(mode))
        return RegularFile::tr("it is a socket, not a regular file");
    return RegularFile::tr("it is not a regular file");
}
} // namespace

QString RegularFile::problem(const QString& path) {
    struct stat status{};
    // Empty also when stat fails, which lets open fall back on the system's error text.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return kindProblem(status.st_mode);
}

bool RegularFile::open(QFile& file, const QString& path, QString& reason) {
    // Without O_NONBLOCK opening a FIFO waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A socket cannot be opened at all; its kind says more than the error.
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        // The error text is taken before this call, whose stat may overwrite errno.
        reason = problem(path);
        if (reason.isEmpty())
            reason = error;
        return false;
    }
    // Asking the descriptor, not the path, judges the very file that was opened, even if the path
    // has been replaced since.
    struct stat status{};
    if (::fstat(fd, &status) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else
        reason = kindProblem(status.st_mode);
    if (!reason.isEmpty()) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // Once this succeeds, file closes the descriptor; until then it must be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}
