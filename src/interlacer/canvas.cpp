#include "interlacer/canvas.h"

Canvas::Canvas(unsigned int width, unsigned int height, double horizontalResolution,
               double verticalResolution)
    : Image(width, height, horizontalResolution, verticalResolution)
    , m_pixelWidth(1.0 / horizontalResolution)
    , m_pixelHeight(1.0 / verticalResolution)
    , m_cx(width * 0.5 / horizontalResolution)
    , m_cy(height * -0.5 / verticalResolution)
    , m_horizontalResolution(horizontalResolution)
    , m_verticalResolution(verticalResolution) {}

Canvas::Canvas(WithoutPixels, unsigned int width, unsigned int height, double horizontalResolution,
               double verticalResolution)
    : Image(WithoutPixels{})
    , m_pixelWidth(1.0 / horizontalResolution)
    , m_pixelHeight(1.0 / verticalResolution)
    , m_cx(width * 0.5 / horizontalResolution)
    , m_cy(height * -0.5 / verticalResolution)
    , m_horizontalResolution(horizontalResolution)
    , m_verticalResolution(verticalResolution) {}

Canvas::~Canvas() = default;

Rectangle Canvas::getPixelDimensions(unsigned int x, unsigned int y) const {
    return {x / m_horizontalResolution - m_cx, -m_cy - (y + 1.0) / m_verticalResolution, m_pixelWidth,
            m_pixelHeight};
}

Rectangle Canvas::getWindowDimensions(const Window<unsigned int>& window) const {
    return {window.getX() / m_horizontalResolution - m_cx,
            -m_cy - (double(window.getY()) + window.getHeight()) / m_verticalResolution,
            window.getWidth() / m_horizontalResolution, window.getHeight() / m_verticalResolution};
}

void Canvas::setCenter(double cx, double cy) {
    m_cx = cx;
    m_cy = cy;
}
