#pragma once

#include "tessaloom/gui/overlays/rulermarker.h"

#include <QColor>
#include <QFont>
#include <QLine>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>

class QPainter;

// Drawing helpers of the overlay tools. A labelled shape is drawn in two passes:
// a thick dark pass under a thin light one, which keeps it readable on light and
// dark pictures alike. Each helper leaves its pen, brush and font set on the
// painter; the two-colour forms restore the composition mode only.
class PluginDrawingUtils final {
public:
    enum Layer { FOREGROUND = 0, BACKGROUND = 1 };

    static constexpr double FOREGROUND_PEN_WIDTH = 2.0;
    static constexpr double BACKGROUND_PEN_WIDTH = 4.0;
    static constexpr std::array<QLine, 2> CROSS_LINES_COORDINATES{{{-16, 0, 16, 0}, {0, -16, 0, 16}}};
    static constexpr std::array<QLine, 6> RULER_HANDLE_LINES_COORDINATES{{{2, 0, 20, 0},
                                                                          {11, -15, 6, -10},
                                                                          {11, -15, 16, -10},
                                                                          {11, 15, 6, 10},
                                                                          {11, 15, 16, 10},
                                                                          {11, -15, 11, 15}}};
    static constexpr std::array<QPoint, 4> JITTER_COORDINATES{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

    PluginDrawingUtils() = delete;

    // Once in the foreground; four times shifted by a pixel in the background, which outlines it.
    static void drawText(QPainter* painter, const QRect& rect, const QString& text, const QColor& color,
                         Layer layer);
    static void drawCross(QPainter* painter, int x, int y, const QString& label, const QColor& color,
                          bool selected, Layer layer);
    static void drawCross(QPainter* painter, int x, int y, const QString& label, const QColor& background,
                          const QColor& foreground, bool selected);
    static void drawRulerHandle(QPainter* painter, int x, int y, const QString& label, const QColor& color,
                                Layer layer);
    static void drawRulerHandle(QPainter* painter, int x, int y, const QString& label,
                                const QColor& background, const QColor& foreground);
    // The label is drawn opaque whatever the colour's alpha.
    static void drawLine(QPainter* painter, const QPointF& a, const QPointF& b, const QString& label,
                         const QColor& color, Qt::PenStyle style, Layer layer);
    // The background pass is solid; the style applies to the foreground pass.
    static void drawLine(QPainter* painter, const QPointF& a, const QPointF& b, const QString& label,
                         const QColor& background, const QColor& foreground, Qt::PenStyle style);
    // A strip of the given width along the rectangle's left edge, with its ticks and their labels.
    static void drawVerticalRuler(QPainter* painter, const QRect& rect, int width, const QColor& background,
                                  const QColor& edge, const QColor& ticks, const QList<RulerMarker>& markers);
    static void drawSelectionCircle(QPainter* painter, int x, int y, int radius, const QColor& outer,
                                    const QColor& inner);
    static QRect findTextRectangle(const QString& text, const QFont& font, int flags);
    // A rectangle of the label's size beside the middle of the segment a-b; with flip set it lies
    // above a left-to-right segment and right of a top-to-bottom one.
    static QRect placeLabel(const QRect& label, const QPointF& a, const QPointF& b, bool flip);

private:
    static double penWidth(Layer layer);
    static void setPen(QPainter* painter, const QColor& color, double width,
                       Qt::PenStyle style = Qt::SolidLine);
    // Sets the painter's own font in bold and returns the label's measured size.
    static QSize boldLabelSize(QPainter* painter, const QString& label);
};
