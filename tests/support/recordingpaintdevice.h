#pragma once

#include <QBrush>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

// One drawing call as the paint engine received it, with the painter's state at
// that moment. Places are in device coordinates (the painter's transform applied).
struct RecordedPrimitive {
    enum Kind { Rect, Line, Polygon, Ellipse, Path, Points, Pixmap, Image, Text };

    Kind kind = Rect;
    // Rectangle, ellipse bounds, pixmap or image target; text: its baseline start
    // at the top left and the item's width.
    QRectF rect;
    QLineF line;
    QPolygonF polygon;
    QString text;
    QSize pixmapSize;
    QPen pen;
    QBrush brush;
    QFont font;
    QPainter::CompositionMode compositionMode = QPainter::CompositionMode_SourceOver;
    bool antialiased = false;
};

// A paint device whose engine keeps every primitive instead of drawing it, so a
// test can check what a widget or a delegate paints by geometry, pen and brush
// rather than by pixels. Widgets are painted into it with QWidget::render.
//
//     RecordingPaintDevice device(QSize(200, 100));
//     QPainter painter(&device);
//     widget.render(&painter);
//     painter.end();
//     EXPECT_EQ(device.ofKind(RecordedPrimitive::Rect).size(), 1);
class RecordingPaintDevice final : public QPaintDevice {
public:
    explicit RecordingPaintDevice(const QSize& size);
    ~RecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;

    const QList<RecordedPrimitive>& primitives() const;
    QList<RecordedPrimitive> ofKind(RecordedPrimitive::Kind kind) const;
    // The texts drawn, in order.
    QStringList texts() const;
    void clear();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;

    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};
