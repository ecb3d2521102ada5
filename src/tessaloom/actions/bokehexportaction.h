#pragma once

#include "tessaloom/actions/viewbatchaction.h"

#include <memory>

// File menu: refocuses every view at full size with the project's stored focus
// point and blur, stores the results in the view and writes focus-<name>.jpg
// into a folder the user chooses. GUI thread.
class BokehExportAction final : public ViewBatchAction {
    Q_OBJECT
public:
    explicit BokehExportAction(std::shared_ptr<FilesData> files, QObject* parent = nullptr);
    ~BokehExportAction() override;

    void setProject(const std::shared_ptr<ProjectData>& project) { m_project = project; }

public slots:
    void onTriggered();

protected:
    QString title() const override;
    QString iconName() const override;

private:
    std::shared_ptr<ProjectData> m_project;
};
