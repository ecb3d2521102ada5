#pragma once

#include "data/filedata.h"

#include <QAction>
#include <QPointF>
#include <QString>

#include <memory>

class Status;
class StatusController;

// The preview toolbar's refocus toggle: computes one view's refocused image at a
// time in the background (its depth map first, when the view has none) and
// stores both in the view. A superseded job still stores the depth map its
// first stage produced, but nothing else. GUI thread only.
class BokehToggleAction final : public QAction {
    Q_OBJECT
public:
    explicit BokehToggleAction(QObject* parent = nullptr);
    ~BokehToggleAction() override;

    void process(std::shared_ptr<FileData> file, QPointF normalizedPoint, float blurAmount);
    bool isBokehReady(const std::shared_ptr<FileData>& file) const;

    std::shared_ptr<FileData> currentJobFile() const { return currentFile; }

signals:
    void generationStarted();
    void generationCompleted(std::shared_ptr<FileData> file);
    void generationFailed(const QString& error);
    void generationCancelled();
    void statusUpdate(const Status& status);

public slots:
    void cancelGeneration();

private:
    bool isCurrent(const std::shared_ptr<FileData>& file,
                   const std::shared_ptr<StatusController>& controller) const;

    std::shared_ptr<StatusController> statusController;
    std::shared_ptr<FileData> currentFile;
};
