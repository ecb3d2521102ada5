#pragma once

#include "tessaloom/gui/views/dualimagepreviewwidget.h"

class QStackedLayout;

// Stacks two previews and shows one at a time, each with its own toolbar of the
// shared zoom actions and its own extra actions. GUI thread only.
class CompositeImagePreviewWidget final : public DualImagePreviewWidget {
    Q_OBJECT
public:
    CompositeImagePreviewWidget(ImagePreviewWidget* firstPreview, ImagePreviewWidget* secondPreview,
                                QWidget* parent = nullptr);
    ~CompositeImagePreviewWidget() override;

    // Does nothing, and emits nothing, when the mode is already shown.
    void setPreviewMode(PreviewMode mode) override;
    ImagePreviewWidget* currentPreview() const;

private:
    void createComponents();
    void createToolbars();

    QStackedLayout* m_stackedLayout = nullptr;
};
