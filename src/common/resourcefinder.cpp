#include "common/resourcefinder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace common {

QString ResourceFinder::find(const QString& fileName) {
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString upDir = programDir + "/../../..";
    const QStringList candidates = {
        programDir + "/" + fileName,
        programDir + "/models/" + fileName,
        upDir + "/" + fileName,
        upDir + "/models/" + fileName,
        fileName,
        "models/" + fileName,
        "../models/" + fileName,
    };
    for (const QString& candidate : candidates) {
        if (QFile::exists(candidate))
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    return {};
}

} // namespace common
