#include "common/safesavefile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
constexpr int NameAttempts = 100;

QString causeOf(int error) { return QString::fromStdString(std::generic_category().message(error)); }

QString randomSuffix() {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QChar(Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters)) - 1)]);
    return suffix;
}

int retryOnInterrupt(const std::function<int()>& call) {
    int result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// ".<name>.tessaloom-XXXXXX" beside the target, the name cut short where the
// whole would pass the longest name a folder holds.
QString hiddenName(const QString& target) {
    const QFileInfo info(target);
    const QString suffix = ".tessaloom-" + randomSuffix();
    QString name = info.fileName();
    while (!name.isEmpty() && QFile::encodeName("." + name + suffix).size() > NAME_MAX)
        name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
    return info.absolutePath() + "/." + name + suffix;
}

// Calls make (0 or the error) with hidden names until one is free; the name taken.
QString takeHiddenName(const QString& target, const std::function<int(const QByteArray&)>& make, int& error) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QString candidate = hiddenName(target);
        error = make(QFile::encodeName(candidate));
        if (error == 0)
            return candidate;
        if (error != EEXIST)
            break;
    }
    return {};
}

// An unnamed file is named through its entry in /proc; without /proc it cannot be.
QByteArray procPathOf(int descriptor) { return "/proc/self/fd/" + QByteArray::number(descriptor); }

// What a file system without unnamed files answers: it does not know them (EOPNOTSUPP),
// the kernel does not (EISDIR, opening the folder for writing), or the call is refused.
bool unnamedFilesUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// The process's umask, read without changing it (umask() would, for every thread); -1 if unknown.
int currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        bool ok = false;
        const int mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toInt(&ok, 8) : 0;
        if (ok)
            return mask;
    }
    return -1;
}

// Kernels before 6.0 leave the umask out of an unnamed file's mode on file systems
// without ACLs; where the folder has default ACLs, they gave the mode instead.
void applyUmask(int descriptor, const QByteArray& folder) {
    if (::getxattr(folder.constData(), "system.posix_acl_default", nullptr, 0) >= 0)
        return;
    const int mask = currentUmask();
    struct stat status{};
    if (mask < 0 || ::fstat(descriptor, &status) != 0)
        return;
    const mode_t wanted = 0666 & ~mode_t(mask);
    if ((status.st_mode & 07777) != wanted)
        ::fchmod(descriptor, wanted);
}

// A folder that cannot be opened for reading, or a file system that cannot
// sync folders, has nothing to confirm; databases skip those the same way.
bool folderCannotBeSynced(int error) {
    return error == EACCES || error == EINVAL || error == EBADF || error == ENOTSUP;
}

// Syncs the folder's entries, so that the rename itself is on disk; 0 or the error.
int syncFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    const int descriptor =
        retryOnInterrupt([&name] { return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (descriptor < 0)
        return folderCannotBeSynced(errno) ? 0 : errno;
    int error = ::fsync(descriptor) == 0 ? 0 : errno;
    if (folderCannotBeSynced(error))
        error = 0;
    const int closeError = ::close(descriptor) == 0 ? 0 : errno;
    return error != 0 ? error : closeError;
}
} // namespace

SafeSaveFile::SafeSaveFile(const QString& path, QObject* parent)
    : QFile(parent) {
    // A link is followed, so that the file it names is replaced, not the link.
    const QFileInfo info(path);
    m_target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

SafeSaveFile::~SafeSaveFile() {
    if (m_descriptor >= 0 || !m_temporary.isEmpty())
        discard();
}

bool SafeSaveFile::open(OpenMode mode) {
    if (isOpen() || m_descriptor >= 0)
        return fail(tr("The file is already open"));
    // A file saved again starts afresh: an earlier save's failure is not this one's.
    m_wasCancelled = false;
    m_replaced = false;
    m_backgroundError = 0;
    if (!(mode & WriteOnly))
        return fail(tr("A file to save is opened for writing"));
    // A new file takes the usual permissions; a replaced one keeps its own.
    const QByteArray targetName = QFile::encodeName(m_target);
    struct stat existing{};
    const bool replacing = ::stat(targetName.constData(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode))
        return fail(causeOf(EISDIR));
    if (replacing && ::access(targetName.constData(), W_OK) != 0)
        return fail(causeOf(EACCES));
    const int flags = ((mode & ReadOnly) ? O_RDWR : O_WRONLY) | O_CLOEXEC;
    if (const int error = create(flags); error != 0)
        return fail(causeOf(error));
    if (replacing)
        ::fchmod(m_descriptor, existing.st_mode & 07777);
    else if (isUnnamed())
        applyUmask(m_descriptor, QFile::encodeName(QFileInfo(m_target).absolutePath()));
    if (!QFile::open(m_descriptor, mode, DontCloseHandle)) {
        const QString reason = errorString();
        discard();
        return fail(reason);
    }
    setErrorString(QString());
    return true;
}

int SafeSaveFile::create(int flags) {
    const int error = createUnnamed(flags);
    return unnamedFilesUnsupported(error) ? createNamed(flags) : error;
}

int SafeSaveFile::createUnnamed(int flags) {
    const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    const int descriptor =
        retryOnInterrupt([&] { return ::open(folder.constData(), flags | O_TMPFILE, 0666); });
    if (descriptor < 0)
        return errno;
    // Without /proc the file could not be named at the commit.
    if (::access(procPathOf(descriptor).constData(), F_OK) != 0) {
        ::close(descriptor);
        return EOPNOTSUPP;
    }
    m_descriptor = descriptor;
    return 0;
}

int SafeSaveFile::createNamed(int flags) {
    int error = 0;
    m_temporary = takeHiddenName(
        m_target,
        [&](const QByteArray& name) {
            m_descriptor =
                retryOnInterrupt([&] { return ::open(name.constData(), flags | O_CREAT | O_EXCL, 0666); });
            return m_descriptor < 0 ? errno : 0;
        },
        error);
    return error;
}

// Links the open file under a hidden name; it lives only while it is open.
int SafeSaveFile::nameUnnamed() {
    const QByteArray source = procPathOf(m_descriptor);
    int error = 0;
    m_temporary = takeHiddenName(
        m_target,
        [&source](const QByteArray& name) {
            return ::linkat(AT_FDCWD, source.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0
                       ? 0
                       : errno;
        },
        error);
    return error;
}

void SafeSaveFile::close() { discard(); }

void SafeSaveFile::syncInBackground() {
    if (m_descriptor < 0)
        return;
    if (m_backgroundSync.valid() &&
        m_backgroundSync.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // An error found by an earlier sync is kept: the kernel reports it only once.
    if (waitForBackgroundSync() != 0)
        return;
    const int descriptor = m_descriptor;
    m_backgroundSync = std::async(std::launch::async, [descriptor] {
        return retryOnInterrupt([descriptor] { return ::fdatasync(descriptor); }) == 0 ? 0 : errno;
    });
}

int SafeSaveFile::waitForBackgroundSync() {
    if (m_backgroundSync.valid() && m_backgroundError == 0)
        m_backgroundError = m_backgroundSync.get();
    return m_backgroundError;
}

bool SafeSaveFile::commit() {
    if (!isOpen() || m_descriptor < 0)
        return fail(tr("The file is not open"));
    if (cancelled())
        return false;
    // Bytes still buffered, and an earlier write that failed.
    if (!flush() || error() != NoError) {
        const QString reason = errorString();
        discard();
        return fail(reason);
    }
    int syncError = waitForBackgroundSync();
    if (syncError == 0 && retryOnInterrupt([this] { return ::fdatasync(m_descriptor); }) != 0)
        syncError = errno;
    if (syncError != 0) {
        discard();
        return fail(causeOf(syncError));
    }
    // Named only now, so that no name ever holds a file whose data the disk has not confirmed.
    if (const int nameError = isUnnamed() ? nameUnnamed() : 0; nameError != 0) {
        discard();
        return fail(causeOf(nameError));
    }
    QFile::close();
    const int closeError = ::close(m_descriptor) == 0 ? 0 : errno;
    m_descriptor = -1;
    if (closeError != 0) {
        removeTemporary();
        return fail(causeOf(closeError));
    }
    // Only the rename cannot be undone.
    if (cancelled())
        return false;
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        const int renameError = errno;
        removeTemporary();
        return fail(causeOf(renameError));
    }
    m_temporary.clear();
    m_replaced = true;
    const int folderError = syncFolder(QFileInfo(m_target).absolutePath());
    if (folderError != 0)
        return fail(
            tr("%1 (the new file is in place, but the disk did not confirm it)").arg(causeOf(folderError)));
    setErrorString(QString());
    return true;
}

void SafeSaveFile::discard() {
    if (isOpen())
        QFile::close();
    waitForBackgroundSync();
    closeDescriptor();
    removeTemporary();
}

bool SafeSaveFile::cancelled() {
    if (!m_cancelled || !m_cancelled())
        return false;
    discard();
    m_wasCancelled = true;
    fail(tr("Interrupted"));
    return true;
}

bool SafeSaveFile::fail(const QString& reason) {
    setErrorString(reason);
    return false;
}

void SafeSaveFile::closeDescriptor() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

void SafeSaveFile::removeTemporary() {
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}
