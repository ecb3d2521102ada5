#include "tessaloom/gui/views/anaglyphlistview.h"

#include "tessaloom/gui/views/anaglyphdelegate.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/listviewtooltip.h"
#include "tessaloom/gui/views/markedscrollbar.h"

#include <QMouseEvent>

#include <cmath>

const QColor AnaglyphListView::LEFT_PICK_COLOR(0, 255, 255, 192);
const QColor AnaglyphListView::LEFT_HOVER_COLOR(0, 255, 255, 64);
const QColor AnaglyphListView::RIGHT_PICK_COLOR(255, 0, 0, 192);
const QColor AnaglyphListView::RIGHT_HOVER_COLOR(255, 0, 0, 64);

namespace {
QPoint rounded(const QPointF& point) {
    return {static_cast<int>(std::round(point.x())), static_cast<int>(std::round(point.y()))};
}
} // namespace

AnaglyphListView::AnaglyphListView(QWidget* parent)
    : AbstractImageListView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setViewMode(QListView::IconMode);
    // Icon mode resets these; the strip stays one row, left to right.
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Free);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    setAttribute(Qt::WA_MouseTracking);
    m_delegate = new AnaglyphDelegate(this, this);
    setItemDelegate(m_delegate);
    setDragEnabled(false);
    viewport()->installEventFilter(new ListViewTooltip(this));
}

AnaglyphListView::~AnaglyphListView() = default;

AnaglyphListView::Side AnaglyphListView::sideOf(const QPoint& point, const QRect& itemRect) {
    return point.x() - itemRect.left() > (itemRect.right() + 1 - itemRect.left()) / 2 ? RightSide : LeftSide;
}

bool AnaglyphListView::isUsable(const QModelIndex& index) const {
    return index.isValid() && index.row() >= 0 && index.column() >= 0 && model();
}

bool AnaglyphListView::pick(Side side, const QModelIndex& index) {
    QPersistentModelIndex& stored = side == LeftSide ? m_leftIndex : m_rightIndex;
    if (stored == index)
        return false;
    stored = index;
    updateScrollbarsHighlight();
    if (side == LeftSide)
        emit leftIndexChanged(stored);
    else
        emit rightIndexChanged(stored);
    return true;
}

void AnaglyphListView::setLeftIndex(const QModelIndex& index) {
    if (isUsable(index))
        pick(LeftSide, index);
}

void AnaglyphListView::setRightIndex(const QModelIndex& index) {
    if (isUsable(index))
        pick(RightSide, index);
}

bool AnaglyphListView::isLeftIndex(const QModelIndex& index) const { return m_leftIndex == index; }

bool AnaglyphListView::isRightIndex(const QModelIndex& index) const { return m_rightIndex == index; }

bool AnaglyphListView::isLeftIndexMouseOver(const QModelIndex& index) const {
    return m_hoveredIndex == index && m_hoveredSide == LeftSide;
}

bool AnaglyphListView::isRightIndexMouseOver(const QModelIndex& index) const {
    return m_hoveredIndex == index && m_hoveredSide == RightSide;
}

void AnaglyphListView::emitLeftIndexChanged(const QModelIndex& index) { emit leftIndexChanged(index); }

void AnaglyphListView::emitRightIndexChanged(const QModelIndex& index) { emit rightIndexChanged(index); }

void AnaglyphListView::mousePressEvent(QMouseEvent* event) {
    const QPoint position = rounded(event->position());
    const QModelIndex index = indexAt(position);
    if (index.isValid()) {
        const Side side = sideOf(position, visualRect(index));
        m_lastPickedSide = side;
        pick(side, index);
    }
    viewport()->update();
    QAbstractItemView::mousePressEvent(event);
}

void AnaglyphListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (!current.isValid())
        return;
    if (m_lastPickedSide == RightSide)
        pick(RightSide, current);
    else if (m_lastPickedSide == LeftSide)
        pick(LeftSide, current);
    QListView::currentChanged(current, previous);
}

void AnaglyphListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = rounded(event->position());
    const QModelIndex index = indexAt(position);
    const int side = index.isValid() ? sideOf(position, visualRect(index)) : NoSide;
    if (index != m_hoveredIndex || side != m_hoveredSide) {
        m_hoveredIndex = index;
        m_hoveredSide = side;
    }
    viewport()->update();
    AbstractImageListView::mouseMoveEvent(event);
}

void AnaglyphListView::leaveEvent(QEvent* event) {
    m_hoveredIndex = QModelIndex();
    m_hoveredSide = NoSide;
    viewport()->update();
    AbstractImageListView::leaveEvent(event);
}

void AnaglyphListView::setModel(ImageListViewModel* model) {
    if (QAbstractItemModel* previous = QListView::model(); previous && previous != model)
        disconnect(previous, &QAbstractItemModel::modelReset, this, &AnaglyphListView::pickFirstRow);
    AbstractImageListView::setModel(model);
    if (!model)
        return;
    // A reset takes both picks away; the strip then starts again from its first view.
    connect(model, &QAbstractItemModel::modelReset, this, &AnaglyphListView::pickFirstRow,
            Qt::UniqueConnection);
    if (model->rowCount() == 0)
        return;
    const QModelIndex first = model->index(0, 0);
    m_leftIndex = first;
    m_rightIndex = first;
    updateScrollbarsHighlight();
    emit leftIndexChanged(first);
    emit rightIndexChanged(first);
}

void AnaglyphListView::pickFirstRow() {
    if (!model() || model()->rowCount() == 0)
        return;
    pick(LeftSide, model()->index(0, 0));
    pick(RightSide, model()->index(0, 0));
}

void AnaglyphListView::rowsInserted(const QModelIndex& parent, int first, int last) {
    if (model()) {
        if (!m_leftIndex.isValid())
            pick(LeftSide, model()->index(0, 0));
        if (!m_rightIndex.isValid())
            pick(RightSide, model()->index(0, 0));
    }
    QListView::rowsInserted(parent, first, last);
}

QModelIndex AnaglyphListView::survivingNeighbour(int first, int last) const {
    const int next = last == model()->rowCount() - 1 ? first - 1 : last + 1;
    return model()->index(next, 0);
}

void AnaglyphListView::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
    // The marks are refreshed by the rowsRemoved connection, once the rows are gone.
    if (model()) {
        for (QPersistentModelIndex* stored : {&m_leftIndex, &m_rightIndex}) {
            if (!stored->isValid() || stored->row() < first || stored->row() > last)
                continue;
            *stored = survivingNeighbour(first, last);
            if (stored == &m_leftIndex)
                emit leftIndexChanged(*stored);
            else
                emit rightIndexChanged(*stored);
        }
    }
    QListView::rowsAboutToBeRemoved(parent, first, last);
}

void AnaglyphListView::updateScrollbarsHighlight() {
    MarkedScrollBar* bar = horizontalScrollBar();
    bar->resetHighlights();
    const int count = model() ? model()->rowCount() : 0;
    if (count > 0) {
        if (m_leftIndex.isValid())
            bar->addHighlight(bar->valueOfRow(m_leftIndex.row(), count), LEFT_PICK_COLOR);
        if (m_rightIndex.isValid())
            bar->addHighlight(bar->valueOfRow(m_rightIndex.row(), count), RIGHT_PICK_COLOR);
    }
    bar->repaint();
}
