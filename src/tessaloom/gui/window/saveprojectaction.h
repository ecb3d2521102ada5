#pragma once

#include "common/observer.h"

#include <QAction>
#include <QMetaObject>

#include <memory>

class ProjectData;
class QWidget;

// "Save project": writes to the project's own file, asking for one only when it
// has none. Disabled for a project just handed over and after each save; the
// project's next change enables it.
class SaveProjectAction final : public QAction, public Observer<ProjectData> {
    Q_OBJECT
public:
    explicit SaveProjectAction(QWidget* parent);

    void setModel(const std::shared_ptr<ProjectData>& project) override;
    void saveProject(const QString& path);

public slots:
    void execute();

signals:
    void projectSaved(const QString& fileName);

private:
    QWidget* parentWidget() const;

    std::shared_ptr<ProjectData> m_project;
    QMetaObject::Connection m_saveRequest;
};
