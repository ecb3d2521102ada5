#include "tessaloom/gui/views/abstractimagelistview.h"

#include "tessaloom/gui/views/abstractdelegate.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/markedscrollbar.h"

#include <QAction>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include <cmath>

AbstractImageListView::AbstractImageListView(QWidget* parent)
    : QListView(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setMovement(QListView::Free);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
    setAcceptDrops(true);
    m_horizontalBar = new MarkedScrollBar(Qt::Horizontal, this);
    setHorizontalScrollBar(m_horizontalBar);
    m_verticalBar = new MarkedScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(m_verticalBar);
    createActions();
}

AbstractImageListView::~AbstractImageListView() = default;

void AbstractImageListView::createActions() {
    const auto make = [this](const char* icon, const char* text, auto effect) {
        auto* action = new QAction(QIcon::fromTheme(icon), tr(text), this);
        connect(action, &QAction::triggered, this, effect);
        return action;
    };
    // The model operations act only once a model is set.
    const auto onModel = [this](auto operation) {
        return [this, operation] {
            if (ImageListViewModel* list = model())
                operation(list);
        };
    };
    m_reverseAction =
        make("swap-sequence", QT_TR_NOOP("Reverse sequence"), onModel([](auto* m) { m->reverse(); }));
    m_trimAction = make("trim-sequence", QT_TR_NOOP("Trim sequence"), onModel([](auto* m) { m->trim(); }));
    m_extendAction =
        make("extend-sequence", QT_TR_NOOP("Extend sequence"), onModel([](auto* m) { m->extend(); }));
    m_enableSelectedAction =
        make("eye", QT_TR_NOOP("Enable selected images"), [this] { enableSelectedItems(true); });
    m_enableAllAction =
        make("eye", QT_TR_NOOP("Enable all images"), onModel([](auto* m) { m->enableAll(true); }));
    m_disableSelectedAction =
        make("eye-barred", QT_TR_NOOP("Disable selected images"), [this] { enableSelectedItems(false); });
    m_disableAllAction =
        make("eye-barred", QT_TR_NOOP("Disable all images"), onModel([](auto* m) { m->enableAll(false); }));
    m_deleteSelectedAction =
        make("edit-delete-2", QT_TR_NOOP("Delete selected images"), [this] { removeSelectedItems(); });
    m_deleteAllAction =
        make("edit-delete-2", QT_TR_NOOP("Delete all images"), onModel([](auto* m) { m->clear(); }));
    m_disableOddImagesAction =
        make("eye-barred", QT_TR_NOOP("Disable odd images"), onModel([](auto* m) { m->disableOddImages(); }));
    m_disableEvenImagesAction = make("eye-barred", QT_TR_NOOP("Disable even images"),
                                     onModel([](auto* m) { m->disableEvenImages(); }));
}

// New and Open bind the same model again: the marks' connections are made once per model.
void AbstractImageListView::setModel(ImageListViewModel* model) {
    if (QAbstractItemModel* previous = QListView::model(); previous && previous != model) {
        disconnect(previous, &QAbstractItemModel::layoutChanged, this,
                   &AbstractImageListView::updateScrollbarsHighlight);
        disconnect(previous, &QAbstractItemModel::rowsRemoved, this,
                   &AbstractImageListView::updateScrollbarsHighlight);
    }
    QAbstractItemView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::layoutChanged, this,
            &AbstractImageListView::updateScrollbarsHighlight, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &AbstractImageListView::updateScrollbarsHighlight,
            Qt::UniqueConnection);
}

ImageListViewModel* AbstractImageListView::model() const {
    return qobject_cast<ImageListViewModel*>(QListView::model());
}

void AbstractImageListView::setItemDelegate(AbstractDelegate* delegate) {
    m_itemDelegate = delegate;
    QAbstractItemView::setItemDelegate(delegate);
}

void AbstractImageListView::updateScrollbarsHighlight() {}

QList<int> AbstractImageListView::selectedRows() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectedIndexes())
        rows.append(index.row());
    return rows;
}

void AbstractImageListView::enableSelectedItems(bool enabled) {
    ImageListViewModel* list = model();
    if (!list || !selectionModel())
        return;
    for (const QModelIndex& index : selectedIndexes())
        list->itemFromIndex(index)->setEnabled(enabled);
}

void AbstractImageListView::removeSelectedItems() {
    if (ImageListViewModel* list = model())
        list->removeRows(selectedRows());
}

void AbstractImageListView::moveSelectedItemsBefore(int row) {
    if (ImageListViewModel* list = model())
        list->moveRowsBefore(selectedRows(), row);
}

int AbstractImageListView::dropPosition(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    const QRect rect = visualRect(index);
    const int middle = rect.left() + (rect.right() + 1 - rect.left()) / 2;
    // Over empty space the row is -1 and the rectangle empty, which gives row 0.
    return index.row() + (position.x() >= middle ? 1 : 0);
}

void AbstractImageListView::selectionChanged(const QItemSelection& selected,
                                             const QItemSelection& deselected) {
    bool anyEnabled = false;
    bool anyDisabled = false;
    const QModelIndexList indexes =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (ImageListViewModel* list = model()) {
        for (const QModelIndex& index : indexes)
            (list->itemFromIndex(index)->isEnabled() ? anyEnabled : anyDisabled) = true;
    }
    const bool any = !indexes.isEmpty();
    m_deleteSelectedAction->setEnabled(any);
    m_enableSelectedAction->setEnabled(any && anyDisabled);
    m_disableSelectedAction->setEnabled(any && anyEnabled);
    QListView::selectionChanged(selected, deselected);
}

bool AbstractImageListView::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeSelectedItems();
        return true;
    }
    return QListView::event(event);
}

void AbstractImageListView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    const QPoint rounded(static_cast<int>(std::round(position.x())),
                         static_cast<int>(std::round(position.y())));
    emit mouseHoverIndexChanged(indexAt(rounded));
    QListView::mouseMoveEvent(event);
}

void AbstractImageListView::enterEvent(QEnterEvent* event) {
    emit mouseHoverIndexChanged(QModelIndex());
    QWidget::enterEvent(event);
}

void AbstractImageListView::leaveEvent(QEvent* event) {
    emit mouseHoverIndexChanged(QModelIndex());
    QWidget::leaveEvent(event);
}

QString AbstractImageListView::dragToken() const {
    return QString("%1:%2").arg(QCoreApplication::applicationPid()).arg(reinterpret_cast<quintptr>(model()));
}

bool AbstractImageListView::isOwnDrag(const QDropEvent* event) const {
    const QMimeData* data = event->mimeData();
    return model() && data && data->hasFormat(DRAG_SOURCE_FORMAT) &&
           QString::fromUtf8(data->data(DRAG_SOURCE_FORMAT)) == dragToken();
}

void AbstractImageListView::dragEnterEvent(QDragEnterEvent* event) {
    // Drags from elsewhere (files from a file manager, another project's strip)
    // would otherwise move this strip's own selection.
    if (!isOwnDrag(event)) {
        event->ignore();
        return;
    }
    m_dragging = true;
    event->acceptProposedAction();
}

void AbstractImageListView::dragMoveEvent(QDragMoveEvent* event) {
    if (!isOwnDrag(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_dropPosition = event->answerRect().topLeft();
    viewport()->repaint();
    startAutoScroll();
}

void AbstractImageListView::dragLeaveEvent(QDragLeaveEvent*) {
    m_dragging = false;
    viewport()->repaint();
}

void AbstractImageListView::dropEvent(QDropEvent* event) {
    m_dragging = false;
    if (!isOwnDrag(event)) {
        event->ignore();
        viewport()->repaint();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    moveSelectedItemsBefore(dropPosition(m_dropPosition));
    viewport()->repaint();
}

void AbstractImageListView::startDrag(Qt::DropActions) {
    if (!model())
        return;
    auto* drag = new QDrag(this);
    QMimeData* data = model()->mimeData(selectedIndexes());
    // Names the list model the drag started on, so that strips on other models refuse it.
    data->setData(DRAG_SOURCE_FORMAT, dragToken().toUtf8());
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void AbstractImageListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    QPainter painter(viewport());
    if (m_dragging) {
        const QModelIndex index = indexAt(m_dropPosition);
        const QRect rect = visualRect(index);
        const int row = dropPosition(m_dropPosition);
        const int x = row == index.row() ? rect.left() : rect.right() + 1;
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().brush(QPalette::Current, QPalette::Text));
        const QPoint marker[] = {{x + 8, 0}, {x - 8, 0}, {x, 8}};
        painter.drawPolygon(marker, 3);
    }
    event->accept();
}

QSize AbstractImageListView::sizeHint() const {
    if (!m_itemDelegate)
        return {0, 0};
    const QSize item = m_itemDelegate->sizeHint();
    return {item.width(), item.height() + m_horizontalBar->height() + 2};
}

QSize AbstractImageListView::minimumSizeHint() const { return {0, 0}; }
