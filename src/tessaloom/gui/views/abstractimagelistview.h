#pragma once

#include <QListView>
#include <QPoint>

class AbstractDelegate;
class ImageListViewModel;
class MarkedScrollBar;
class QAction;

// Base of the image strips: a single horizontal row of the list model's views
// with the sequence actions, deletion by the Delete key, reordering by drags
// that start in a strip on the same model, hover reports and marked scroll
// bars. Owns its actions and bars (Qt children); the delegate is not owned.
// GUI thread only.
class AbstractImageListView : public QListView {
    Q_OBJECT
public:
    // MIME format naming the process and list model a strip drag started on.
    static constexpr const char* DRAG_SOURCE_FORMAT = "application/x-tessaloom-strip-source";

    explicit AbstractImageListView(QWidget* parent = nullptr);
    ~AbstractImageListView() override;

    void setModel(ImageListViewModel* model);
    ImageListViewModel* model() const;
    void setItemDelegate(AbstractDelegate* delegate);
    MarkedScrollBar* horizontalScrollBar() const { return m_horizontalBar; }
    MarkedScrollBar* verticalScrollBar() const { return m_verticalBar; }

    QAction* reverseAction() const { return m_reverseAction; }
    QAction* trimAction() const { return m_trimAction; }
    QAction* extendAction() const { return m_extendAction; }
    QAction* enableAllAction() const { return m_enableAllAction; }
    QAction* disableAllAction() const { return m_disableAllAction; }
    QAction* enableAction() const { return m_enableSelectedAction; }
    QAction* enableSelectedAction() const { return m_enableSelectedAction; }
    QAction* disableSelectedAction() const { return m_disableSelectedAction; }
    QAction* deleteSelectedAction() const { return m_deleteSelectedAction; }
    QAction* deleteAllAction() const { return m_deleteAllAction; }
    QAction* disableOddImagesAction() const { return m_disableOddImagesAction; }
    QAction* disableEvenImagesAction() const { return m_disableEvenImagesAction; }

    void enableSelectedItems(bool enabled);
    void removeSelectedItems();
    void moveSelectedItemsBefore(int row);
    // Drop row for a viewport position: the item's row, plus 1 on its right half.
    int dropPosition(const QPoint& position) const;
    bool isDragging() const { return m_dragging; }
    // The value a drag started here carries in DRAG_SOURCE_FORMAT.
    QString dragToken() const;

    virtual void updateScrollbarsHighlight();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void mouseHoverIndexChanged(const QModelIndex& index);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void createActions();
    QList<int> selectedRows() const;
    // Only drags that started in a strip of this process showing the same list model reorder it.
    bool isOwnDrag(const QDropEvent* event) const;

    QAction* m_reverseAction = nullptr;
    QAction* m_trimAction = nullptr;
    QAction* m_extendAction = nullptr;
    QAction* m_enableAllAction = nullptr;
    QAction* m_disableAllAction = nullptr;
    QAction* m_enableSelectedAction = nullptr;
    QAction* m_disableSelectedAction = nullptr;
    QAction* m_deleteSelectedAction = nullptr;
    QAction* m_deleteAllAction = nullptr;
    QAction* m_disableOddImagesAction = nullptr;
    QAction* m_disableEvenImagesAction = nullptr;
    MarkedScrollBar* m_horizontalBar = nullptr;
    MarkedScrollBar* m_verticalBar = nullptr;
    AbstractDelegate* m_itemDelegate = nullptr;
    QPoint m_dropPosition;
    bool m_dragging = false;
};
