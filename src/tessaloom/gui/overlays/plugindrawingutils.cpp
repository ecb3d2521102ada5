#include "tessaloom/gui/overlays/plugindrawingutils.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

#include <cmath>

double PluginDrawingUtils::penWidth(Layer layer) {
    return layer == BACKGROUND ? BACKGROUND_PEN_WIDTH : FOREGROUND_PEN_WIDTH;
}

void PluginDrawingUtils::setPen(QPainter* painter, const QColor& color, double width, Qt::PenStyle style) {
    painter->setPen(QPen(QBrush(color), width, style, Qt::SquareCap, Qt::BevelJoin));
}

QSize PluginDrawingUtils::boldLabelSize(QPainter* painter, const QString& label) {
    QFont font = painter->font();
    font.setWeight(QFont::Bold);
    painter->setFont(font);
    return QFontMetrics(font).size(Qt::AlignLeft, label);
}

void PluginDrawingUtils::drawText(QPainter* painter, const QRect& rect, const QString& text,
                                  const QColor& color, Layer layer) {
    setPen(painter, color, 1.0);
    painter->setBrush(color);
    if (layer == FOREGROUND) {
        painter->drawText(QRectF(rect), text, QTextOption());
        return;
    }
    for (const QPoint& offset : JITTER_COORDINATES)
        painter->drawText(QRectF(rect.translated(offset)), text, QTextOption());
}

void PluginDrawingUtils::drawCross(QPainter* painter, int x, int y, const QString& label, const QColor& color,
                                   bool selected, Layer layer) {
    setPen(painter, color, penWidth(layer));
    painter->setBrush(color);
    for (const QLine& line : CROSS_LINES_COORDINATES)
        painter->drawLine(line.translated(x, y));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QRect(x - 9, y - 9, 18, 18));
    if (selected) {
        painter->setBrush(color);
        painter->drawEllipse(QRect(x - 3, y - 3, 6, 6));
    }
    const QSize size = boldLabelSize(painter, label);
    drawText(painter, QRect(x - 10, y - 20 - size.height(), size.width(), size.height()), label, color,
             layer);
}

void PluginDrawingUtils::drawCross(QPainter* painter, int x, int y, const QString& label,
                                   const QColor& background, const QColor& foreground, bool selected) {
    const QPainter::CompositionMode mode = painter->compositionMode();
    painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    drawCross(painter, x, y, label, background, selected, BACKGROUND);
    painter->setCompositionMode(QPainter::CompositionMode_Screen);
    drawCross(painter, x, y, label, foreground, selected, FOREGROUND);
    painter->setCompositionMode(mode);
}

void PluginDrawingUtils::drawRulerHandle(QPainter* painter, int x, int y, const QString& label,
                                         const QColor& color, Layer layer) {
    setPen(painter, color, penWidth(layer));
    painter->setBrush(color);
    for (const QLine& line : RULER_HANDLE_LINES_COORDINATES)
        painter->drawLine(line.translated(x, y));
    const QSize size = boldLabelSize(painter, label);
    drawText(painter, QRect(x + 31, y - size.height() / 2, size.width(), size.height()), label, color, layer);
}

void PluginDrawingUtils::drawRulerHandle(QPainter* painter, int x, int y, const QString& label,
                                         const QColor& background, const QColor& foreground) {
    const QPainter::CompositionMode mode = painter->compositionMode();
    painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    drawRulerHandle(painter, x, y, label, background, BACKGROUND);
    painter->setCompositionMode(QPainter::CompositionMode_Screen);
    drawRulerHandle(painter, x, y, label, foreground, FOREGROUND);
    painter->setCompositionMode(mode);
}

void PluginDrawingUtils::drawLine(QPainter* painter, const QPointF& a, const QPointF& b, const QString& label,
                                  const QColor& color, Qt::PenStyle style, Layer layer) {
    setPen(painter, color, penWidth(layer), style);
    painter->setBrush(color);
    painter->drawLine(a, b);
    const QSize size = boldLabelSize(painter, label);
    const QColor labelColor(color.red(), color.green(), color.blue());
    drawText(painter, placeLabel(QRect(QPoint(0, 0), size), a, b, true), label, labelColor, layer);
}

void PluginDrawingUtils::drawLine(QPainter* painter, const QPointF& a, const QPointF& b, const QString& label,
                                  const QColor& background, const QColor& foreground, Qt::PenStyle style) {
    const QPainter::CompositionMode mode = painter->compositionMode();
    painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    drawLine(painter, a, b, label, background, Qt::SolidLine, BACKGROUND);
    painter->setCompositionMode(QPainter::CompositionMode_Screen);
    drawLine(painter, a, b, label, foreground, style, FOREGROUND);
    painter->setCompositionMode(mode);
}

void PluginDrawingUtils::drawVerticalRuler(QPainter* painter, const QRect& rect, int width,
                                           const QColor& background, const QColor& edge, const QColor& ticks,
                                           const QList<RulerMarker>& markers) {
    const QFontMetrics metrics = painter->fontMetrics();
    const int left = rect.left();
    painter->fillRect(QRect(QPoint(left, rect.top()), QPoint(left + width - 1, rect.bottom())), background);
    setPen(painter, edge, 1.0);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawLine(QPoint(left + width, rect.top()), QPoint(left + width, rect.bottom() + 1));
    setPen(painter, ticks, 1.0);
    for (const RulerMarker& marker : markers) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->drawLine(QPoint(left, marker.position), QPoint(left + width - 1, marker.position));
        painter->setRenderHint(QPainter::Antialiasing, true);
        const int labelLeft = left + (width - metrics.horizontalAdvance(marker.label)) / 2;
        painter->drawText(QPoint(labelLeft, marker.position - 2), marker.label);
    }
}

void PluginDrawingUtils::drawSelectionCircle(QPainter* painter, int x, int y, int radius, const QColor& outer,
                                             const QColor& inner) {
    const QRect bounds(x - radius, y - radius, 2 * radius, 2 * radius);
    painter->setBrush(Qt::NoBrush);
    setPen(painter, outer, BACKGROUND_PEN_WIDTH);
    painter->drawEllipse(bounds);
    setPen(painter, inner, FOREGROUND_PEN_WIDTH, Qt::DotLine);
    painter->drawEllipse(bounds);
}

QRect PluginDrawingUtils::findTextRectangle(const QString& text, const QFont& font, int flags) {
    return QRect(QPoint(0, 0), QFontMetrics(font).size(flags, text));
}

QRect PluginDrawingUtils::placeLabel(const QRect& label, const QPointF& a, const QPointF& b, bool flip) {
    const double width = label.width();
    const double height = label.height();
    // Semi-axes of the ellipse through the rectangle's corners.
    const double rw = width / std::sqrt(2.0);
    const double rh = height / std::sqrt(2.0);
    const QPointF delta = b - a;
    const double length = std::hypot(delta.x(), delta.y());
    const double dx = length > 0.0 ? delta.x() / length : -1.0;
    const double dy = length > 0.0 ? delta.y() / length : 0.0;
    const double side = flip ? -1.0 : 1.0;
    const double n = std::hypot(dx * rh, dy * rw);
    QPointF centre((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0);
    // An empty label has no ellipse: it sits on the midpoint instead of at 0 / 0.
    if (n > 0.0)
        centre += QPointF(-side * rw * rw * dy / n, side * rh * rh * dx / n);
    const QPoint topLeft(static_cast<int>(std::lround(centre.x() - width / 2.0)),
                         static_cast<int>(std::lround(centre.y() - height / 2.0)));
    return QRect(topLeft, label.size());
}
