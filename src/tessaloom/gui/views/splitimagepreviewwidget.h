#pragma once

#include "tessaloom/gui/views/dualimagepreviewwidget.h"

class QToolBar;
class QVBoxLayout;

// Lays two previews over one area and shows the first on one side of a
// draggable divider and the second on the other (a wipe comparison), or one of
// them whole in single mode. GUI thread only.
class SplitImagePreviewWidget final : public DualImagePreviewWidget {
    Q_OBJECT
public:
    static constexpr int DIVIDER_WIDTH = 10;

    SplitImagePreviewWidget(ImagePreviewWidget* firstPreview, ImagePreviewWidget* secondPreview,
                            QWidget* parent = nullptr);
    ~SplitImagePreviewWidget() override;

    QToolBar* toolbar() const { return m_toolbar; }
    // Shows one preview whole; emits also when the mode is unchanged.
    void setPreviewMode(PreviewMode mode) override;
    // Held to 0 .. 1.
    void setSplitValue(double value);
    void setSplitOrientation(SplitOrientation orientation);

    double splitValue() const { return m_splitValue; }
    SplitOrientation splitOrientation() const { return m_orientation; }
    bool isSingleMode() const { return m_singleMode; }
    QWidget* container() const { return m_container; }
    QWidget* divider() const { return m_divider; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createComponents();
    void createToolbars();
    void updateLayout();
    bool handleDividerEvent(QEvent* event);
    void paintDivider();

    QVBoxLayout* m_layout = nullptr;
    QToolBar* m_toolbar = nullptr;
    QWidget* m_container = nullptr;
    QWidget* m_divider = nullptr;
    double m_splitValue = 0.5;
    double m_lastSplitValue = 0.5;
    SplitOrientation m_orientation = VERTICAL_SPLIT;
    bool m_singleMode = false;
    bool m_dragging = false;
};
