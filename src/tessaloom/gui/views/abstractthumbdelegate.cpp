#include "tessaloom/gui/views/abstractthumbdelegate.h"

#include "tessaloom/gui/views/imagelistviewmodel.h"

#include "common/gui/simplemessagebox.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

const QString AbstractThumbDelegate::DISABLE_ACTION_ICON_NAME = "eye-barred";
const QString AbstractThumbDelegate::ENABLE_ACTION_ICON_NAME = "eye";
const QString AbstractThumbDelegate::ADD_ACTION_ICON_NAME = "duplicate";
const QString AbstractThumbDelegate::DELETE_ACTION_ICON_NAME = "edit-delete-2";

namespace {

// Offset of a button's icon inside its box.
constexpr int ICON_INSET = 2;

ImageListViewModel* listModel(const QModelIndex& index) {
    return qobject_cast<ImageListViewModel*>(const_cast<QAbstractItemModel*>(index.model()));
}

bool isUsable(const QModelIndex& index) {
    return index.isValid() && index.row() >= 0 && index.column() >= 0 && listModel(index);
}

} // namespace

AbstractThumbDelegate::AbstractThumbDelegate(QObject* parent)
    : AbstractDelegate(parent) {}

AbstractThumbDelegate::~AbstractThumbDelegate() = default;

QRect AbstractThumbDelegate::rect(const QRect& itemRect, const QRect& imageRect, Alignment alignment) const {
    const int l = imageRect.left();
    const int t = imageRect.top();
    const int r = imageRect.right();
    const int b = imageRect.bottom();
    const int ib = itemRect.bottom();
    switch (alignment) {
    case ImageTopLeft:
    case ItemTopLeft: return {QPoint(l, t), QPoint(l + 21, t + 21)};
    case ImageTopRight:
    case ItemTopRight: return {QPoint(r - 22, t), QPoint(r - 1, t + 21)};
    case ImageBottomLeft: return {QPoint(l, b - 22), QPoint(l + 21, b - 1)};
    case ImageBottomRight: return {QPoint(r - 22, b - 22), QPoint(r - 1, b - 1)};
    case ItemBottomLeft: return {QPoint(l, ib - 27), QPoint(l + 21, ib - 6)};
    case ItemBottomRight: return {QPoint(r - 22, ib - 27), QPoint(r - 1, ib - 6)};
    }
    return itemRect;
}

AbstractThumbDelegate::Buttons AbstractThumbDelegate::buttons(const QRect& itemRect, int thumbSize) const {
    const QRect thumbArea(itemRect.left() + 5, itemRect.top() + 5, thumbSize, thumbSize);
    return {rect(itemRect, thumbArea, ImageTopLeft), rect(itemRect, thumbArea, ImageTopRight),
            rect(itemRect, thumbArea, ItemBottomRight)};
}

QPixmap AbstractThumbDelegate::buttonPixmap(const QString& iconName) {
    // Keyed by the icon theme too, so that a change of look does not keep the old artwork.
    const QString key = QIcon::themeName() + "/" + iconName;
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QIcon::fromTheme(iconName).pixmap(QSize(BUTTON_ICON_SIZE, BUTTON_ICON_SIZE), QIcon::Normal,
                                                   QIcon::Off);
        if (!pixmap.isNull())
            QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

void AbstractThumbDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    if (!isUsable(index) || !option.state.testFlag(QStyle::State_MouseOver))
        return;
    const ImageListViewModel* model = listModel(index);
    const std::shared_ptr<FileData> file = model->itemFromIndex(index);
    const Buttons boxes = buttons(option.rect, model->thumbSize());

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QBrush(Qt::gray), 1));
    painter->setBrush(option.palette.brush(QPalette::Base).color());
    const QString toggleIcon = file->isEnabled() ? DISABLE_ACTION_ICON_NAME : ENABLE_ACTION_ICON_NAME;
    const std::pair<QRect, QString> drawn[] = {{boxes.toggle, toggleIcon},
                                               {boxes.duplicate, ADD_ACTION_ICON_NAME},
                                               {boxes.remove, DELETE_ACTION_ICON_NAME}};
    for (const auto& [box, icon] : drawn) {
        painter->drawRect(box);
        painter->drawPixmap(box.topLeft() + QPoint(ICON_INSET, ICON_INSET), buttonPixmap(icon));
    }
}

bool AbstractThumbDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                        const QStyleOptionViewItem& option, const QModelIndex& index) {
    const bool isClick =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    auto* listModel = qobject_cast<ImageListViewModel*>(model);
    if (!isUsable(index) || !isClick || !listModel)
        return QStyledItemDelegate::editorEvent(event, model, option, index);

    const std::shared_ptr<FileData> file = listModel->itemFromIndex(index);
    const Buttons boxes = buttons(option.rect, listModel->thumbSize());
    const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();

    if (event->type() == QEvent::MouseButtonPress) {
        // Swallowed, so that a click on these two buttons does not select the item.
        if (boxes.toggle.contains(position) || boxes.duplicate.contains(position))
            return true;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    if (boxes.toggle.contains(position)) {
        file->setEnabled(!file->isEnabled());
        return true;
    }
    if (boxes.duplicate.contains(position)) {
        listModel->insertItem(index.row() + 1, std::make_shared<FileData>(*file));
        return true;
    }
    if (boxes.remove.contains(position)) {
        // The question runs an event loop; the row is looked up again after it.
        const QPersistentModelIndex item(index);
        const auto answer =
            SimpleMessageBox::question(QApplication::activeWindow(), "Warning", "Delete current item?",
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes && item.isValid())
            listModel->removeRows(item.row(), 1, QModelIndex());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
