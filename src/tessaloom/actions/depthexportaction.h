#pragma once

#include "tessaloom/actions/viewbatchaction.h"

#include <memory>

// File menu: computes every view's depth map at full size, stores it in the view
// and writes it as depth-<name>.png into a folder the user chooses. GUI thread.
class DepthExportAction final : public ViewBatchAction {
    Q_OBJECT
public:
    explicit DepthExportAction(std::shared_ptr<FilesData> files, QObject* parent = nullptr);
    ~DepthExportAction() override;

public slots:
    void onTriggered();

protected:
    QString title() const override;
    QString iconName() const override;
};
