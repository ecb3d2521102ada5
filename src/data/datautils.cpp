#include "data/datautils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString DataUtils::projectFolder(const QFile& file) {
    return QFileInfo(file.fileName()).absolutePath();
}

// The test is a plain prefix of the texts, so a sibling folder whose name
// starts with the project folder's name is stored with a ".." step.
QString DataUtils::toRelativeFilePath(const QString& path, const QString& folder) {
    if (path.isEmpty() || !path.startsWith(folder))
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
