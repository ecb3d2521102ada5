#include "tessaloom/gui/views/thumblistview.h"

#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/listviewtooltip.h"
#include "tessaloom/gui/views/markedscrollbar.h"
#include "tessaloom/gui/views/thumbdelegate.h"

ThumbListView::ThumbListView(QWidget* parent)
    : AbstractImageListView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setViewMode(QListView::IconMode);
    // Icon mode resets these; the strip stays one row, left to right.
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Free);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    setAttribute(Qt::WA_MouseTracking);
    m_delegate = new ThumbDelegate(this, this);
    setItemDelegate(m_delegate);
    viewport()->installEventFilter(new ListViewTooltip(this));
}

ThumbListView::~ThumbListView() = default;

void ThumbListView::setModel(ImageListViewModel* model) {
    AbstractImageListView::setModel(model);
    if (model && model->rowCount() >= 1)
        setCurrentIndex(model->index(0, 0));
}

QList<int> ThumbListView::getVisibleIndices() const {
    QList<int> rows;
    const ImageListViewModel* list = model();
    if (!list)
        return rows;
    const QRect area(0, 0, viewport()->width(), viewport()->height());
    for (int row = 0; row < list->rowCount(); ++row) {
        if (visualRect(list->index(row, 0)).intersects(area))
            rows.append(row);
    }
    return rows;
}

void ThumbListView::updateScrollbarsHighlight() {
    MarkedScrollBar* bar = horizontalScrollBar();
    bar->resetHighlights();
    if (const ImageListViewModel* list = model(); list && list->rowCount() >= 1) {
        const int row = currentIndex().row();
        bar->addHighlight(bar->valueOfRow(row, list->rowCount()),
                          palette().color(QPalette::Current, QPalette::Text));
    }
    bar->repaint();
}

void ThumbListView::rowsInserted(const QModelIndex& parent, int first, int last) {
    if (model() && !currentIndex().isValid()) {
        setCurrentIndex(model()->index(0, 0));
        updateScrollbarsHighlight();
    }
    QListView::rowsInserted(parent, first, last);
}

void ThumbListView::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
    const int current = currentIndex().row();
    if (model() && currentIndex().isValid() && current >= first && current <= last) {
        const int next = last == model()->rowCount() - 1 ? first - 1 : last + 1;
        setCurrentIndex(model()->index(next, 0));
    }
    QListView::rowsAboutToBeRemoved(parent, first, last);
}

void ThumbListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    emit indexChanged(current);
    updateScrollbarsHighlight();
    QListView::currentChanged(current, previous);
}
