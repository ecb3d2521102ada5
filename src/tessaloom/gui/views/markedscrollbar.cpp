#include "tessaloom/gui/views/markedscrollbar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

MarkedScrollBar::MarkedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

MarkedScrollBar::~MarkedScrollBar() = default;

void MarkedScrollBar::resetHighlights() { m_highlights.clear(); }

void MarkedScrollBar::addHighlight(int value, const QColor& color) { m_highlights.append({value, color}); }

int MarkedScrollBar::valueOfRow(int row, int count) const {
    if (count <= 0)
        return minimum();
    return minimum() + static_cast<int>(static_cast<qint64>(maximum()) * row / count);
}

void MarkedScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (maximum() <= minimum())
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    // 64 bits: a value times a groove length may exceed int for wide ranges.
    const qint64 range = static_cast<qint64>(maximum()) - minimum();
    QPainter painter(this);
    for (const auto& [value, color] : m_highlights) {
        painter.setPen(QPen(QBrush(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const qint64 offset = static_cast<qint64>(value) - minimum();
        if (orientation() == Qt::Horizontal) {
            const int x = groove.left() + static_cast<int>(offset * (groove.right() - groove.left()) / range);
            painter.drawRect(QRect(QPoint(x, groove.top()), QPoint(x, groove.bottom())));
        } else {
            const int y = groove.top() + static_cast<int>(offset * (groove.bottom() - groove.top()) / range);
            painter.drawRect(QRect(QPoint(groove.left(), y), QPoint(groove.right(), y)));
        }
    }
}
