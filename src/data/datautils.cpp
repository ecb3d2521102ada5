#include "data/datautils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {
// The text after prefix when it is a relative path, kept as typed: cleaning
// "a/../b" would name another file when "a" is a link.
std::optional<QString> relativeRemainder(const QString& path, const QString& prefix) {
    if (!path.startsWith(prefix))
        return std::nullopt;
    const QString rest = path.mid(prefix.size());
    if (rest.isEmpty() || rest.startsWith('/'))
        return std::nullopt;
    return rest;
}
} // namespace

QString DataUtils::projectFolder(const QFile& file) { return QFileInfo(file.fileName()).absolutePath(); }

// Paths under the project folder (a plain prefix of the texts) and paths in
// a folder beside it are stored relative, with a ".." step for the latter, so
// that a project moved together with its neighbouring folders keeps its views.
// Beside a folder at the top of the tree lies everything, so there only the
// prefix counts.
QString DataUtils::toRelativeFilePath(const QString& path, const QString& folder) {
    if (path.isEmpty())
        return path;
    const QString parent = QFileInfo(folder).path();
    const bool besideProject = parent != "/" && folder != "/" && path.startsWith(parent + "/");
    if (!path.startsWith(folder) && !besideProject)
        return path;
    if (const std::optional<QString> rest = relativeRemainder(path, folder + "/"))
        return *rest;
    if (const std::optional<QString> rest =
            besideProject ? relativeRemainder(path, parent + "/") : std::nullopt)
        return "../" + *rest;
    return QDir(folder).relativeFilePath(path);
}

// Relative texts are joined without normalising, so ".." steps stay.
QString DataUtils::toAbsoluteFilePath(const QString& storedPath, const QString& folder) {
    if (storedPath.isEmpty())
        return {};
    if (QFileInfo(storedPath).isRelative())
        return QDir(folder).filePath(storedPath);
    return storedPath;
}
