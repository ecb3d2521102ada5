#include "tessaloom/gui/views/abstractdelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

AbstractDelegate::AbstractDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

AbstractDelegate::~AbstractDelegate() = default;

QSize AbstractDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return m_sizeHint();
}

QSize AbstractDelegate::sizeHint() const { return m_sizeHint(); }

QSize AbstractDelegate::m_sizeHint() const {
    if (!m_textEnabled)
        return {ITEM_WIDTH, ITEM_WIDTH};
    const double line = QFontMetricsF(QApplication::font()).height();
    return {ITEM_WIDTH, 95 + static_cast<int>(std::lround(line))};
}

QRect AbstractDelegate::imageArea(const QRect& itemRect, const QSize& imageSize) {
    const int m = std::max(imageSize.width(), imageSize.height());
    const int off = (std::min(itemRect.width(), itemRect.height()) - m) / 2;
    return {itemRect.left() + off + (m - imageSize.width()) / 2,
            itemRect.top() + off + (m - imageSize.height()) / 2, imageSize.width(), imageSize.height()};
}

void AbstractDelegate::drawOverlay(QPainter* painter, const QRect& itemRect, const QRect& imageRect,
                                   bool enabled) const {
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (enabled)
        return;
    const QRect area = imageArea(itemRect, imageRect.size());
    const int left = area.left();
    const int top = area.top();
    const int right = left + area.width() - 1;
    const int bottom = top + area.height() - 1;
    painter->fillRect(area, QBrush(QColor(255, 255, 255, 128)));
    painter->setPen(QPen(Qt::black));
    painter->drawLine(left, top + 1, right, bottom + 1);
    painter->drawLine(right, top + 1, left, bottom + 1);
    painter->setPen(QPen(Qt::white));
    painter->drawLine(left, top, right, bottom);
    painter->drawLine(right, top, left, bottom);
}

void AbstractDelegate::drawText(QPainter* painter, const QRect& itemRect, const QRect& imageRect,
                                const QFont& font, const QString& text) const {
    const int m = std::max(imageRect.width(), imageRect.height());
    const int off = (std::min(itemRect.width(), itemRect.height()) - m) / 2;
    const QFontMetricsF metrics(font);
    const QString elided = metrics.elidedText(text, Qt::ElideRight, m);
    const double textWidth = metrics.boundingRect(elided).width();
    const int x = itemRect.left() + static_cast<int>(std::lround((itemRect.width() - textWidth) * 0.5));
    const int y = itemRect.bottom() - off - static_cast<int>(std::lround(metrics.descent()));
    painter->save();
    painter->setFont(font);
    painter->drawText(QPoint(x, y), elided);
    painter->restore();
}
