#include "tessaloom/gui/dialogs/colorbox.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

QPainterPath rectanglePath(int left, int top, int right, int bottom) {
    QPainterPath path;
    path.addPolygon(QPolygon({QPoint(left, top), QPoint(right, top), QPoint(right, bottom),
                              QPoint(left, bottom), QPoint(left, top)}));
    path.closeSubpath();
    return path;
}

} // namespace

ColorBox::ColorBox(QWidget* parent)
    : QWidget(parent) {}

void ColorBox::setColor(const QColor& color) {
    m_color = color;
    repaint();
    emit colorSelected(m_color);
}

void ColorBox::mousePressEvent(QMouseEvent*) {
    const QColor chosen =
        QColorDialog::getColor(m_color, this, tr("Colors"), QColorDialog::DontUseNativeDialog);
    if (chosen.isValid())
        setColor(chosen);
}

void ColorBox::paintEvent(QPaintEvent*) {
    const int right = width() - 1;
    const int bottom = height() - 1;
    QPainterPath path = rectanglePath(0, 0, right, bottom);
    if (m_frameSize > 0)
        path = path.subtracted(
            rectanglePath(m_frameSize, m_frameSize, right - m_frameSize, bottom - m_frameSize));
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Dark), 1, Qt::SolidLine));
    painter.setBrush(QBrush(m_color, Qt::SolidPattern));
    painter.drawPath(path);
}
