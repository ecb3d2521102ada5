#pragma once

#include "tessaloom/gui/views/abstractimagelistview.h"

#include <QColor>
#include <QPersistentModelIndex>

class AnaglyphDelegate;

// The strip in which the left-eye and right-eye views of the anaglyph preview
// are picked: a press on an item's left half picks the left eye, on its right
// half the right eye. The picks follow the model's row changes. GUI thread only.
class AnaglyphListView final : public AbstractImageListView {
    Q_OBJECT
public:
    static const QColor LEFT_PICK_COLOR;
    static const QColor LEFT_HOVER_COLOR;
    static const QColor RIGHT_PICK_COLOR;
    static const QColor RIGHT_HOVER_COLOR;

    enum Side { NoSide = 0, LeftSide = 1, RightSide = 2 };

    explicit AnaglyphListView(QWidget* parent = nullptr);
    ~AnaglyphListView() override;

    void setModel(ImageListViewModel* model);
    bool isLeftIndex(const QModelIndex& index) const;
    bool isRightIndex(const QModelIndex& index) const;
    bool isLeftIndexMouseOver(const QModelIndex& index) const;
    bool isRightIndexMouseOver(const QModelIndex& index) const;
    QModelIndex leftIndex() const { return m_leftIndex; }
    QModelIndex rightIndex() const { return m_rightIndex; }
    void emitLeftIndexChanged(const QModelIndex& index);
    void emitRightIndexChanged(const QModelIndex& index);
    void updateScrollbarsHighlight() override;

    // The side of an item's rectangle a viewport point lies on; the middle counts as left.
    static Side sideOf(const QPoint& point, const QRect& itemRect);

public slots:
    void setLeftIndex(const QModelIndex& index);
    void setRightIndex(const QModelIndex& index);

signals:
    void leftIndexChanged(const QModelIndex& current);
    void rightIndexChanged(const QModelIndex& current);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // Stores the pick when it differs, refreshes the marks and emits; false when unchanged.
    bool pick(Side side, const QModelIndex& index);
    void pickFirstRow();
    bool isUsable(const QModelIndex& index) const;
    QModelIndex survivingNeighbour(int first, int last) const;

    QPersistentModelIndex m_leftIndex;
    QPersistentModelIndex m_rightIndex;
    QModelIndex m_hoveredIndex;
    int m_hoveredSide = NoSide;
    int m_lastPickedSide = NoSide;
    AnaglyphDelegate* m_delegate = nullptr;
};
