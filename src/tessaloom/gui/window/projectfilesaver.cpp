#include "tessaloom/gui/window/projectfilesaver.h"

#include "common/config.h"
#include "common/gui/fileutils.h"
#include "common/gui/simplemessagebox.h"
#include "common/sessionproperties.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"

#include <QCoreApplication>
#include <QFile>

namespace {
const QString Extension = QStringLiteral(".tessaloom");
}

QString ProjectFileSaver::withProjectExtension(const QString& path) {
    if (path.endsWith(Extension, Qt::CaseInsensitive))
        return path;
    return path + Extension;
}

QString ProjectFileSaver::askForFile(QWidget* parent) {
    return FileUtils::getSaveFile(
        parent, QCoreApplication::translate("SaveProjectAction", "Save project"), Config::getSettingsFile(),
        SessionProperties::Files::LAST_OPEN_DIR,
        QCoreApplication::translate("SaveProjectAction", "Tessaloom project (*.tessaloom)"), QString());
}

bool ProjectFileSaver::write(ProjectData& project, const QString& path, QWidget* parent) {
    QFile file(path);
    QString cause;
    if (!DataSerializer::saveProject(project, file, &cause)) {
        const QString text = QCoreApplication::translate("SaveProjectAction", "Error saving project!");
        SimpleMessageBox::critical(parent, QCoreApplication::translate("SaveProjectAction", "Error"),
                                   cause.isEmpty() ? text : text + "\n\n" + cause, QMessageBox::Ok,
                                   QMessageBox::Ok);
        return false;
    }
    project.setFileName(path);
    project.setSaved(true);
    return true;
}
