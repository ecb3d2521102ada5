#include "tessaloom/gui/views/thumbdelegate.h"

#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/thumblistview.h"

#include "common/imageutils.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

ThumbDelegate::ThumbDelegate(ThumbListView* view, QObject* parent)
    : AbstractThumbDelegate(parent)
    , m_view(view) {}

ThumbDelegate::~ThumbDelegate() = default;

void ThumbDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const ImageListViewModel* list = m_view->model();
    if (!index.isValid() || !list)
        return;
    const std::shared_ptr<FileData> file = list->itemFromIndex(index);
    painter->setRenderHint(QPainter::Antialiasing, true);

    const QPen outline(option.palette.brush(QPalette::Current, QPalette::WindowText), 0, Qt::SolidLine,
                       Qt::SquareCap, Qt::BevelJoin);
    if (option.state.testFlag(QStyle::State_MouseOver)) {
        painter->fillRect(option.rect, QColor("#dcdcdc"));
        painter->setPen(outline);
        painter->setBrush(option.palette.brush(QPalette::Current, QPalette::HighlightedText));
    } else if (option.state.testFlag(QStyle::State_Selected)) {
        painter->fillRect(option.rect, QColor("#a8a8a8"));
        painter->setPen(QPen(Qt::white));
        painter->setBrush(option.palette.brush(QPalette::Current, QPalette::HighlightedText));
    } else {
        painter->setPen(outline);
        painter->setBrush(index.data(Qt::ForegroundRole).value<QBrush>());
    }

    const QPixmap thumbnail = QPixmap::fromImage(ImageUtils::blobToImage(file->thumbnail()));
    const QRect pixmapRect(QPoint(0, 0), thumbnail.size());
    const QRect placed = imageArea(option.rect, thumbnail.size());
    if (!thumbnail.isNull())
        painter->drawPixmap(placed.topLeft(), thumbnail);
    if (textEnabled())
        drawText(painter, option.rect, pixmapRect, QApplication::font(), file->fileName());
    drawOverlay(painter, option.rect, pixmapRect, file->isEnabled());
    painter->setRenderHint(QPainter::Antialiasing, false);

    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(QBrush(QColor("#555753")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(
            QRect(option.rect.topLeft() + QPoint(1, 1), option.rect.bottomRight() - QPoint(1, 1)));
    }
    AbstractThumbDelegate::paint(painter, option, index);
}
