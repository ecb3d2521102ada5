#include "tessaloom/gui/views/anaglyphdelegate.h"

#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"

#include "common/imageutils.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

AnaglyphDelegate::AnaglyphDelegate(AnaglyphListView* view, QObject* parent)
    : AbstractDelegate(parent)
    , m_view(view) {}

AnaglyphDelegate::~AnaglyphDelegate() = default;

void AnaglyphDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const ImageListViewModel* list = m_view->model();
    if (!index.isValid() || !list)
        return;
    const std::shared_ptr<FileData> file = list->itemFromIndex(index);
    painter->setRenderHint(QPainter::Antialiasing, false);

    const QRect& item = option.rect;
    const int half = (item.right() + 1 - item.left()) / 2;
    const QRect leftHalf(item.left(), item.top(), half, item.height());
    const QRect rightHalf(item.left() + half, item.top(), half, item.height());
    if (m_view->isLeftIndex(index))
        painter->fillRect(leftHalf, AnaglyphListView::LEFT_PICK_COLOR);
    else if (m_view->isLeftIndexMouseOver(index))
        painter->fillRect(leftHalf, AnaglyphListView::LEFT_HOVER_COLOR);
    if (m_view->isRightIndex(index))
        painter->fillRect(rightHalf, AnaglyphListView::RIGHT_PICK_COLOR);
    else if (m_view->isRightIndexMouseOver(index))
        painter->fillRect(rightHalf, AnaglyphListView::RIGHT_HOVER_COLOR);

    const QPixmap thumbnail = QPixmap::fromImage(ImageUtils::blobToImage(file->thumbnail()));
    const QRect pixmapRect(QPoint(0, 0), thumbnail.size());
    if (!thumbnail.isNull())
        painter->drawPixmap(imageArea(item, thumbnail.size()).topLeft(), thumbnail);
    if (textEnabled())
        drawText(painter, item, pixmapRect, QApplication::font(), file->fileName());
    drawOverlay(painter, item, pixmapRect, file->isEnabled());
}
