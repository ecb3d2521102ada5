#pragma once

#include "tessaloom/gui/views/previewimagemode.h"

#include <QList>
#include <QModelIndex>
#include <QObject>

#include <memory>

class FileData;
class ImageContainer;
class ImageListViewModel;
class ThumbListView;

// Shows the thumbnail strip's current view in the preview as its normal, depth or
// refocused picture, and announces which view is current. Holds the current view;
// the joined objects are not owned. Views are matched by id. GUI thread only.
class ThumbListViewMediator final : public QObject {
    Q_OBJECT
public:
    ThumbListViewMediator(ImageListViewModel* model, const ThumbListView* view, ImageContainer* container,
                          QObject* parent = nullptr);
    ~ThumbListViewMediator() override;

    // Redisplays the current view even when the mode is unchanged.
    void setPreviewMode(PreviewImageMode mode);
    PreviewImageMode previewMode() const { return m_previewMode; }
    std::shared_ptr<FileData> currentFile() const { return m_currentFile; }

    void updateDisplayForCurrentItem();
    void itemSelectionChanged(const QModelIndex& index);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

signals:
    void currentFileChanged(std::shared_ptr<FileData> file);
    void currentFileDepthReady(std::shared_ptr<FileData> file);

private:
    ImageListViewModel* m_model;
    const ThumbListView* m_view;
    ImageContainer* m_container;
    PreviewImageMode m_previewMode = NORMAL;
    std::shared_ptr<FileData> m_currentFile;
};
