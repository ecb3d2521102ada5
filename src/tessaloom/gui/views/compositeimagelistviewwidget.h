#pragma once

#include "tessaloom/gui/views/previewmode.h"

#include <QList>
#include <QWidget>

class AnaglyphListView;
class BorderLayoutWidget;
class QAction;
class QMenu;
class QStackedLayout;
class QToolButton;
class ThumbListView;

// Holds the thumbnail strip and the anaglyph strip, each framed by two vertical
// toolbars, stacked so that one shows per preview mode. The two strips scroll
// together. The strips are re-parented into it; the given actions are not owned.
// GUI thread only.
class CompositeImageListViewWidget final : public QWidget {
    Q_OBJECT
public:
    CompositeImageListViewWidget(ThumbListView* thumbListView, AnaglyphListView* anaglyphListView,
                                 QList<QAction*> menuActions, QList<QAction*> toolbarActions,
                                 QWidget* parent = nullptr);
    ~CompositeImageListViewWidget() override;

    // Does nothing, and emits nothing, when the mode is already set.
    void setPreviewMode(const PreviewMode& mode);
    PreviewMode previewMode() const { return m_previewMode; }
    QWidget* currentPanel() const;
    BorderLayoutWidget* thumbnailPanel() const { return m_thumbnailPanel; }
    BorderLayoutWidget* anaglyphPanel() const { return m_anaglyphPanel; }
    QMenu* thumbnailMenu() const { return m_thumbnailMenu; }
    QMenu* anaglyphMenu() const { return m_anaglyphMenu; }
    QToolButton* thumbnailMenuButton() const { return m_thumbnailMenuButton; }
    QToolButton* anaglyphMenuButton() const { return m_anaglyphMenuButton; }

signals:
    void previewModeChanged(const PreviewMode& mode);

private:
    void createComponents(const QList<QAction*>& toolbarActions);

    BorderLayoutWidget* m_thumbnailPanel = nullptr;
    BorderLayoutWidget* m_anaglyphPanel = nullptr;
    ThumbListView* m_thumbListView;
    AnaglyphListView* m_anaglyphListView;
    QList<QAction*> m_menuActions;
    QStackedLayout* m_stack = nullptr;
    PreviewMode m_previewMode = FIRST;
    QMenu* m_thumbnailMenu = nullptr;
    QMenu* m_anaglyphMenu = nullptr;
    QToolButton* m_thumbnailMenuButton = nullptr;
    QToolButton* m_anaglyphMenuButton = nullptr;
};
