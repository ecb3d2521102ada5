#include "tessaloom/gui/panels/curvebackground.h"

#include <QPainter>

#include <cmath>

namespace CurveBackground {
void paint(QPainter& painter, int width, int height) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QBrush(Qt::gray), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double quarterWidth = 0.25 * width;
    const double quarterHeight = 0.25 * height;
    for (int i = 1; i <= 3; ++i) {
        const int x = static_cast<int>(std::floor(i * quarterWidth + 0.5));
        const int y = static_cast<int>(std::floor(i * quarterHeight + 0.5));
        painter.drawLine(x, 0, x, height);
        painter.drawLine(0, y, width, y);
    }
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.drawRect(0, 0, width, height);
}
} // namespace CurveBackground
