#include "tessaloom/gui/window/saveprojectaction.h"

#include "tessaloom/gui/window/projectfilesaver.h"
#include "data/projectdata.h"

#include <QIcon>
#include <QKeySequence>
#include <QWidget>

SaveProjectAction::SaveProjectAction(QWidget* parent)
    : QAction(parent) {
    setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
    setText(tr("&Save project"));
    setShortcut(QKeySequence(tr("Ctrl+S")));
    setStatusTip(tr("Save project to file"));
    setEnabled(false);
    connect(this, &QAction::triggered, this, &SaveProjectAction::execute);
}

void SaveProjectAction::setModel(const std::shared_ptr<ProjectData>& project) {
    disconnect(m_saveRequest);
    m_project = project;
    setEnabled(false);
    if (m_project)
        m_saveRequest =
            connect(m_project.get(), &ProjectData::saveRequest, this, [this] { setEnabled(true); });
}

void SaveProjectAction::execute() {
    if (!m_project)
        return;
    QString path = m_project->fileName();
    if (path.isEmpty())
        path = ProjectFileSaver::askForFile(parentWidget());
    if (!path.isEmpty())
        saveProject(path);
}

void SaveProjectAction::saveProject(const QString& path) {
    if (!m_project)
        return;
    const QString target = ProjectFileSaver::withProjectExtension(path);
    if (!ProjectFileSaver::write(*m_project, target, parentWidget()))
        return;
    setEnabled(false);
    emit projectSaved(target);
}

QWidget* SaveProjectAction::parentWidget() const { return qobject_cast<QWidget*>(parent()); }
