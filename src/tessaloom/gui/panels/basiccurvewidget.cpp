#include "tessaloom/gui/panels/basiccurvewidget.h"

#include "tessaloom/gui/panels/curvebackground.h"
#include "interlacer/transitioncurve.h"

#include <QPainter>
#include <QPainterPath>

BasicCurveWidget::BasicCurveWidget(QWidget* parent)
    : QWidget(parent)
    , m_curve(std::make_shared<TransitionCurve>(TransitionCurve::PIECEWISE_LINEAR, 0.5)) {}

BasicCurveWidget::~BasicCurveWidget() = default;

void BasicCurveWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    CurveBackground::paint(painter, w, h);
    if (!m_curve)
        return;
    QPainterPath path(QPointF(3, h - 3));
    for (const auto& [x, y] : m_curve->getPlot()) {
        if (x == 0.0)
            continue; // the path starts there already
        path.lineTo(3 + x * (w - 6), 3 + (1 - y) * (h - 6));
    }
    painter.setPen(QPen(QBrush(Qt::red), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}
