#include "support/recordingpaintdevice.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QTransform>

class RecordingPaintDevice::Engine final : public QPaintEngine {
public:
    Engine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override {
        const QPaintEngine::DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        if (flags & DirtyFont)
            m_font = state.font();
        if (flags & DirtyTransform)
            m_transform = state.transform();
        if (flags & DirtyCompositionMode)
            m_mode = state.compositionMode();
        if (flags & DirtyHints)
            m_antialiased = state.renderHints().testFlag(QPainter::Antialiasing);
    }

    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i)
            addRect(RecordedPrimitive::Rect, QRectF(rects[i]));
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            addRect(RecordedPrimitive::Rect, rects[i]);
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i)
            addLine(QLineF(lines[i]));
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            addLine(lines[i]);
    }
    void drawEllipse(const QRectF& rect) override { addRect(RecordedPrimitive::Ellipse, rect); }
    void drawEllipse(const QRect& rect) override { addRect(RecordedPrimitive::Ellipse, QRectF(rect)); }
    void drawPath(const QPainterPath& path) override {
        RecordedPrimitive primitive = current(RecordedPrimitive::Path);
        primitive.polygon = m_transform.map(path.toFillPolygon());
        primitive.rect = primitive.polygon.boundingRect();
        m_primitives.append(primitive);
    }
    void drawPoints(const QPointF* points, int count) override {
        RecordedPrimitive primitive = current(RecordedPrimitive::Points);
        for (int i = 0; i < count; ++i)
            primitive.polygon.append(m_transform.map(points[i]));
        m_primitives.append(primitive);
    }
    void drawPoints(const QPoint* points, int count) override {
        RecordedPrimitive primitive = current(RecordedPrimitive::Points);
        for (int i = 0; i < count; ++i)
            primitive.polygon.append(m_transform.map(QPointF(points[i])));
        m_primitives.append(primitive);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        RecordedPrimitive primitive = current(RecordedPrimitive::Polygon);
        for (int i = 0; i < count; ++i)
            primitive.polygon.append(m_transform.map(points[i]));
        primitive.rect = primitive.polygon.boundingRect();
        m_primitives.append(primitive);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        QList<QPointF> converted;
        for (int i = 0; i < count; ++i)
            converted.append(QPointF(points[i]));
        drawPolygon(converted.constData(), count, mode);
    }
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF&) override {
        RecordedPrimitive primitive = current(RecordedPrimitive::Pixmap);
        primitive.rect = m_transform.mapRect(target);
        primitive.pixmapSize = pixmap.size();
        m_primitives.append(primitive);
    }
    void drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF&) override {
        drawPixmap(target, pixmap, QRectF());
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF&,
                   Qt::ImageConversionFlags) override {
        RecordedPrimitive primitive = current(RecordedPrimitive::Image);
        primitive.rect = m_transform.mapRect(target);
        primitive.pixmapSize = image.size();
        m_primitives.append(primitive);
    }
    void drawTextItem(const QPointF& position, const QTextItem& item) override {
        RecordedPrimitive primitive = current(RecordedPrimitive::Text);
        primitive.text = item.text();
        primitive.font = item.font();
        primitive.rect = QRectF(m_transform.map(position), QSizeF(item.width(), 0));
        m_primitives.append(primitive);
    }

    QList<RecordedPrimitive> m_primitives;

private:
    RecordedPrimitive current(RecordedPrimitive::Kind kind) const {
        RecordedPrimitive primitive;
        primitive.kind = kind;
        primitive.pen = m_pen;
        primitive.brush = m_brush;
        primitive.font = m_font;
        primitive.compositionMode = m_mode;
        primitive.antialiased = m_antialiased;
        return primitive;
    }
    void addRect(RecordedPrimitive::Kind kind, const QRectF& rect) {
        RecordedPrimitive primitive = current(kind);
        primitive.rect = m_transform.mapRect(rect);
        m_primitives.append(primitive);
    }
    void addLine(const QLineF& line) {
        RecordedPrimitive primitive = current(RecordedPrimitive::Line);
        primitive.line = m_transform.map(line);
        m_primitives.append(primitive);
    }

    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    QTransform m_transform;
    QPainter::CompositionMode m_mode = QPainter::CompositionMode_SourceOver;
    bool m_antialiased = false;
};

RecordingPaintDevice::RecordingPaintDevice(const QSize& size)
    : m_size(size)
    , m_engine(std::make_unique<Engine>()) {}

RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine* RecordingPaintDevice::paintEngine() const { return m_engine.get(); }

const QList<RecordedPrimitive>& RecordingPaintDevice::primitives() const { return m_engine->m_primitives; }

QList<RecordedPrimitive> RecordingPaintDevice::ofKind(RecordedPrimitive::Kind kind) const {
    QList<RecordedPrimitive> result;
    for (const RecordedPrimitive& primitive : primitives()) {
        if (primitive.kind == kind)
            result.append(primitive);
    }
    return result;
}

QStringList RecordingPaintDevice::texts() const {
    QStringList result;
    for (const RecordedPrimitive& primitive : ofKind(RecordedPrimitive::Text))
        result.append(primitive.text);
    return result;
}

void RecordingPaintDevice::clear() { m_engine->m_primitives.clear(); }

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    case PdmWidthMM: return m_size.width() * 254 / 960;
    case PdmHeightMM: return m_size.height() * 254 / 960;
    case PdmNumColors: return 0;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}
