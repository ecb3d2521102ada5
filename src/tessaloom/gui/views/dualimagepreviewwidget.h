#pragma once

#include "tessaloom/gui/views/previewmode.h"

#include <QWidget>

class ImagePreviewWidget;
class ImageSyncMediator;
class QAction;

// Two previews kept at the same zoom and scroll position, with one set of zoom
// actions for both; the concrete widgets decide how the two are shown. The
// previews are re-parented into the concrete widget. GUI thread only.
class DualImagePreviewWidget : public QWidget {
    Q_OBJECT
public:
    DualImagePreviewWidget(ImagePreviewWidget* firstPreview, ImagePreviewWidget* secondPreview,
                           QWidget* parent = nullptr);
    ~DualImagePreviewWidget() override;

    virtual void setPreviewMode(PreviewMode mode) = 0;
    PreviewMode previewMode() const { return m_previewMode; }

    void fit();
    // Enables the zoom actions as the first preview allows, also while the second is shown.
    void updateView();

    ImagePreviewWidget* firstPreview() const { return m_firstPreview; }
    ImagePreviewWidget* secondPreview() const { return m_secondPreview; }
    QAction* zoomInAction() const { return m_zoomInAction; }
    QAction* zoomOutAction() const { return m_zoomOutAction; }
    QAction* fitAction() const { return m_fitAction; }
    QAction* maximizeAction() const { return m_maximizeAction; }

signals:
    void previewModeChanged(PreviewMode mode);

protected:
    QList<QAction*> zoomActions() const;

    ImagePreviewWidget* m_firstPreview;
    ImagePreviewWidget* m_secondPreview;
    ImageSyncMediator* m_syncMediator = nullptr;
    QAction* m_zoomInAction = nullptr;
    QAction* m_zoomOutAction = nullptr;
    QAction* m_fitAction = nullptr;
    QAction* m_maximizeAction = nullptr;
    PreviewMode m_previewMode = FIRST;

private:
    void createActions();
};
