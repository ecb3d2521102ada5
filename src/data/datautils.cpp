#include "data/datautils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString DataUtils::projectFolder(const QFile& file) {
    return QFileInfo(file.fileName()).absolutePath();
}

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
