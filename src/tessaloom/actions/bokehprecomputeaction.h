#pragma once

#include "tessaloom/actions/viewbatchaction.h"

#include <memory>

// File menu: refocuses, at preview size, every view whose refocused image is not
// stored, with the project's stored focus point and blur. GUI thread.
class BokehPrecomputeAction final : public ViewBatchAction {
    Q_OBJECT
public:
    explicit BokehPrecomputeAction(std::shared_ptr<FilesData> files, QObject* parent = nullptr);
    ~BokehPrecomputeAction() override;

    void setProject(const std::shared_ptr<ProjectData>& project) { m_project = project; }
    QList<std::shared_ptr<FileData>> getFilesToProcess() const;

public slots:
    void onTriggered();

protected:
    QString title() const override;
    QString iconName() const override;

private:
    std::shared_ptr<ProjectData> m_project;
};
