#pragma once

#include "common/observer.h"

#include <QAction>

#include <memory>

class ProjectData;
class QWidget;

// "Save project as...": always asks for the file, starting in the remembered folder.
class SaveProjectAsAction final : public QAction, public Observer<ProjectData> {
    Q_OBJECT
public:
    explicit SaveProjectAsAction(QWidget* parent);

    void setModel(const std::shared_ptr<ProjectData>& project) override { m_project = project; }
    void saveProject(const QString& path);

public slots:
    void execute();

signals:
    void projectSaved(const QString& fileName);

private:
    QWidget* parentWidget() const;

    std::shared_ptr<ProjectData> m_project;
};
