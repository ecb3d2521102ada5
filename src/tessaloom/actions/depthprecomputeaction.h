#pragma once

#include "tessaloom/actions/viewbatchaction.h"

#include <memory>

// File menu: computes the preview-size depth map of every view that has none and
// stores it in the view, so that the depth preview switches without waiting. GUI thread.
class DepthPrecomputeAction final : public ViewBatchAction {
    Q_OBJECT
public:
    explicit DepthPrecomputeAction(std::shared_ptr<FilesData> files, QObject* parent = nullptr);
    ~DepthPrecomputeAction() override;

    QList<std::shared_ptr<FileData>> getFilesToProcess() const;

public slots:
    void onTriggered();

protected:
    QString title() const override;
    QString iconName() const override;
};
