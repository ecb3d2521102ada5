#include "tessaloom/gui/window/saveprojectasaction.h"

#include "tessaloom/gui/window/projectfilesaver.h"
#include "data/projectdata.h"

#include <QIcon>
#include <QWidget>

SaveProjectAsAction::SaveProjectAsAction(QWidget* parent)
    : QAction(parent) {
    setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    setText(tr("Save project as..."));
    setStatusTip(tr("Save project to new file"));
    connect(this, &QAction::triggered, this, &SaveProjectAsAction::execute);
}

void SaveProjectAsAction::execute() {
    if (!m_project)
        return;
    const QString path = ProjectFileSaver::askForFile(parentWidget());
    if (!path.isEmpty())
        saveProject(path);
}

void SaveProjectAsAction::saveProject(const QString& path) {
    if (!m_project)
        return;
    const QString target = ProjectFileSaver::withProjectExtension(path);
    if (ProjectFileSaver::write(*m_project, target, parentWidget()))
        emit projectSaved(target);
}

QWidget* SaveProjectAsAction::parentWidget() const { return qobject_cast<QWidget*>(parent()); }
