#pragma once

#include <QString>

class QFile;

// Paths as the project file stores them: relative to the project's folder
// when they lie under it or in a folder beside it, so that a project moved
// with its views still finds them.
class DataUtils final {
public:
    // The absolute folder of the project file, without a trailing slash (except "/").
    static QString projectFolder(const QFile& file);
    static QString toRelativeFilePath(const QString& path, const QString& folder);
    static QString toAbsoluteFilePath(const QString& storedPath, const QString& folder);
};
