/*
 * Translates Qt input events into camera moves and draws the progress text. It keeps no state: the
 * caller owns lastPosition, which mousePress starts and mouseMove advances, so a drag needs the
 * press first.
 */
#include "render/displayinput.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <QWheelEvent>

void DisplayInput::mousePress(QMouseEvent* event, QPoint& lastPosition) {
    event->accept();
    lastPosition = event->position().toPoint();
}

void DisplayInput::mouseMove(QMouseEvent* event, QPoint& lastPosition, const QSize& widgetSize,
                             CameraController& camera) {
    event->accept();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint position = event->position().toPoint();
    const int dx = position.x() - lastPosition.x();
    const int dy = position.y() - lastPosition.y();
    // Updated on each drag event, so pan receives only the movement since the last one and the
    // steps add up. The divisions below need a widget with non-zero width and height.
    lastPosition = position;
    camera.pan(static_cast<float>(dx) / static_cast<float>(widgetSize.width()),
               static_cast<float>(dy) / static_cast<float>(widgetSize.height()));
}

void DisplayInput::wheel(QWheelEvent* event, CameraController& camera) {
    event->accept();
    // Pixel deltas are preferred where the device supplies them. Only the sign counts, so one
    // event is one zoom step however large, and purely horizontal scrolling does nothing.
    const int step = event->pixelDelta().isNull() ? event->angleDelta().y() : event->pixelDelta().y();
    if (step > 0)
        camera.zoomIn();
    else if (step < 0)
        camera.zoomOut();
}

void DisplayInput::keyPress(QKeyEvent* event, CameraController& camera) {
    if (event->key() == Qt::Key_Plus)
        camera.zoomIn();
    else if (event->key() == Qt::Key_Minus)
        camera.zoomOut();
}

void DisplayInput::paintProgress(QPainter& painter, const QFont& widgetFont, int widgetWidth, int percent) {
    // Only %1 is replaced and the last percent sign stays: 40 gives "Complete 40%".
    const QString text = QCoreApplication::translate("QtDisplay", "Complete %1%").arg(percent);
    QFont font = widgetFont;
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Measured with the bold font, as the normal weight would give too narrow a box.
    const QSize size = QFontMetrics(font).size(Qt::AlignCenter, text);
    const QRect rect((widgetWidth - size.width()) / 2, 0, size.width(), size.height());
    const QTextOption option;
    painter.setPen(Qt::black);
    // The four shifted black copies must come first, so that the white text covers all but their
    // rim.
    for (const QPoint offset : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        painter.drawText(QRectF(rect.translated(offset)), text, option);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(rect), text, option);
}
