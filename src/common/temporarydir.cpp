/*
 * Creates one temporary folder per run and clears away the one a former run recorded. init()
 * settles the root, removes the leftover, creates the new folder and records its path in the
 * settings for the next start. The QTemporaryDir is held in a function-local static, so its
 * destruction at exit deletes the folder. getPath() works at any time and uses the system
 * temporary folder while there is no valid instance.
 */
#include "common/temporarydir.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString FolderPrefix = QStringLiteral("tessaloom-tmp-");
const QString ErrorTitle = QStringLiteral("Critical Error");

ErrorReport failure(const QString& message) { return ErrorReport{{message}, ErrorTitle}; }

// Removes the folder a former run recorded, when it is safe to; the recorded
// path comes from the settings file, so it is checked before anything is deleted.
void removeLeftover(const QString& recorded, const QString& root) {
    if (recorded.isEmpty() || !TemporaryDir::isLeftoverOfRun(recorded, root))
        return;
    // Resolved to the real path, so the deletion acts on the folder itself.
    const QString canonical = QFileInfo(recorded).canonicalFilePath();
    if (!QDir(canonical).removeRecursively())
        qWarning().noquote() << "Cannot remove tmp directory" << recorded;
}
} // namespace

bool TemporaryDir::initialized = false;

std::unique_ptr<QTemporaryDir>& TemporaryDir::getInstance() {
    static std::unique_ptr<QTemporaryDir> instance;
    return instance;
}

bool TemporaryDir::isLeftoverOfRun(const QString& path, const QString& root) {
    // Must keep matching the names init() creates, or leftovers are no longer recognised.
    static const QRegularExpression namePattern(QStringLiteral("^tessaloom-tmp-[A-Za-z0-9]{6}$"));
    const QFileInfo folder(path);
    if (folder.isSymLink() || !folder.isDir())
        return false;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QFileInfo canonical(folder.canonicalFilePath());
    // canonicalFilePath() is empty for a path that does not exist.
    if (canonicalRoot.isEmpty() || canonical.filePath().isEmpty())
        return false;
    // Only a direct child of the root qualifies: with root /tmp, /tmp/tessaloom-tmp-Ab12Cd passes
    // and /tmp/x/tessaloom-tmp-Ab12Cd does not. The name is tested both as given and as resolved,
    // so a path with a trailing slash, whose file name is empty, is refused.
    return QDir::cleanPath(canonical.absolutePath()) == canonicalRoot &&
           namePattern.match(canonical.fileName()).hasMatch() &&
           namePattern.match(folder.fileName()).hasMatch();
}

ErrorReport TemporaryDir::init(SessionSettings& settings) {
    if (initialized)
        return {};
    // Set before the work begins, so a failed attempt is not repeated.
    initialized = true;

    const QVariant storedRoot = settings.value(SessionProperties::Files::SYSTEM_TMP_DIR);
    const QString root = storedRoot.isNull() ? QDir::tempPath() : storedRoot.toString();

    // Read and dealt with before the new folder's path overwrites this record below.
    const QVariant recorded = settings.value(SessionProperties::Files::DELETE_DIR);
    if (!recorded.isNull())
        removeLeftover(recorded.toString(), root);

    // The default root is stored without being created; a stored root that is missing is created
    // with its parents.
    if (storedRoot.isNull()) {
        settings.setValue(SessionProperties::Files::SYSTEM_TMP_DIR, root);
    } else if (!QFileInfo(root).isDir() && !QDir().mkpath(QFileInfo(root).absoluteFilePath())) {
        return failure(tr("Cannot create tmp root directory\n%1").arg(root));
    }

    std::unique_ptr<QTemporaryDir>& instance = getInstance();
    instance.reset();
    // QTemporaryDir replaces the six X with random letters.
    const QString pattern = root + "/" + FolderPrefix + "XXXXXX";
    instance = std::make_unique<QTemporaryDir>(pattern);
    if (!instance->isValid())
        return failure(tr("Cannot create tmp application directory\n%1").arg(pattern));
    settings.setValue(SessionProperties::Files::DELETE_DIR, instance->path());
    return {};
}

QString TemporaryDir::getPath(const QString& name) {
    const std::unique_ptr<QTemporaryDir>& instance = getInstance();
    const QString base = instance && instance->isValid() ? instance->path() : QDir::tempPath();
    // A blank name gives the folder itself. Any other name is joined untrimmed, so leading spaces
    // stay in it.
    return name.trimmed().isEmpty() ? base : base + "/" + name;
}
