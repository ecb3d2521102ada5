#pragma once

#include <QObject>

class ImagePreviewWidget;
class QScrollBar;

// Keeps two previews at the same zoom and scroll position: a wheel step on one
// zooms the other about the same point, and scroll bar values are mirrored.
// Holds plain pointers to the previews. GUI thread only.
class ImageSyncMediator final : public QObject {
    Q_OBJECT
public:
    ImageSyncMediator(ImagePreviewWidget* first, ImagePreviewWidget* second, QObject* parent = nullptr);
    ~ImageSyncMediator() override;

    void zoomIn();
    void zoomOut();
    void fit();
    void maximize();

private:
    void couple(ImagePreviewWidget* source, ImagePreviewWidget* target);
    void mirror(QScrollBar* source, QScrollBar* target);

    ImagePreviewWidget* m_first;
    ImagePreviewWidget* m_second;
    bool m_mirroring = true;
    // Set while the mediator itself moves a bar, so the echo of that move is not
    // copied back (it would pull the first bar to the second's clamped value).
    bool m_mirroringInProgress = false;
};
