#include "tessaloom/gui/panels/pageinfowidget.h"

#include "tessaloom/gui/panels/curvebackground.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
int roundAway(double value) { return static_cast<int>(std::round(value)); }

// Raises size by one when its parity differs from that of reference, so that it centres exactly.
int matchParity(int size, int reference) { return (size - reference) % 2 != 0 ? size + 1 : size; }
} // namespace

PageInfoWidget::PageInfoWidget(QWidget* parent)
    : QWidget(parent) {}

void PageInfoWidget::setPrintWidth(double width) {
    m_printWidth = width;
    update();
}

void PageInfoWidget::setPrintHeight(double height) {
    m_printHeight = height;
    update();
}

void PageInfoWidget::setMarginWidth(double width) {
    m_marginWidth = width;
    update();
}

void PageInfoWidget::setMarginHeight(double height) {
    m_marginHeight = height;
    update();
}

void PageInfoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    CurveBackground::paint(painter, w, h);
    if (!(m_printWidth > 0 && m_printHeight > 0))
        return;

    const int mx = roundAway(w * 0.05);
    const int my = roundAway(h * 0.05);
    const int aw = w - 2 * mx;
    const int ah = h - 2 * my;
    if (aw <= 0 || ah <= 0)
        return;
    // The page's own proportions (8.5 x 11 stays 8.5 x 11, also below one unit).
    const double aspect = m_printWidth / m_printHeight;
    int pw = aw;
    int ph = ah;
    if (static_cast<double>(aw) / ah >= aspect)
        pw = static_cast<int>(aspect * ah);
    else
        ph = static_cast<int>(aw / aspect);
    pw = matchParity(pw, aw);
    ph = matchParity(ph, ah);
    const int px = mx + (aw - pw) / 2;
    const int py = my + (ah - ph) / 2;

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QBrush(Qt::gray), 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.fillRect(px, py, pw, ph, Qt::white);
    painter.drawRect(px, py, pw, ph);

    int cw = std::max(0, roundAway(pw * (1 - 2 * m_marginWidth / m_printWidth)));
    int ch = std::max(0, roundAway(ph * (1 - 2 * m_marginHeight / m_printHeight)));
    // Margins of half the page or more leave no box at all.
    if (cw > 0)
        cw = matchParity(cw, pw);
    if (ch > 0)
        ch = matchParity(ch, ph);
    const int cx = px + (pw - cw) / 2;
    const int cy = py + (ph - ch) / 2;

    painter.setPen(QPen(QBrush(Qt::red), 1, Qt::SolidLine));
    for (const int x : {roundAway(w / 2.0), cx, cx + cw})
        painter.drawLine(x, py, x, py + ph);

    painter.setPen(QPen(QBrush(Qt::gray), 1, Qt::SolidLine));
    painter.fillRect(cx, cy, cw, ch, QColor(232, 232, 232));
    painter.drawRect(cx, cy, cw, ch);
}
