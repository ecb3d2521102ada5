#pragma once

#include <QObject>

class CompositeImageListViewWidget;
class DualImagePreviewWidget;

// Keeps the strip widget and the two-preview widget showing the same preview mode,
// whichever side switches. Owns nothing. GUI thread only.
class CompositeImageListViewMediator final : public QObject {
    Q_OBJECT
public:
    CompositeImageListViewMediator(CompositeImageListViewWidget* listWidget,
                                   DualImagePreviewWidget* previewWidget, QObject* parent = nullptr);
    ~CompositeImageListViewMediator() override;

private:
    CompositeImageListViewWidget* m_listWidget;
    DualImagePreviewWidget* m_previewWidget;
};
