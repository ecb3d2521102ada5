#include "interlacer/rectangle.h"

Rectangle::Rectangle(double x, double y, double width, double height)
    : m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height) {}

double Rectangle::getArea() const { return m_width * m_height; }

glm::dvec2 Rectangle::getCenter() const { return {m_x + 0.5 * m_width, m_y + 0.5 * m_height}; }
