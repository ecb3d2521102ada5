#pragma once

#include <glm/vec2.hpp>

// A piece of a pixel on one side of a cell edge: its centre and area (inches).
class PixelPartition {
public:
    PixelPartition() = default;
    PixelPartition(const glm::dvec2& center, double area)
        : m_center(center)
        , m_area(area) {}

    glm::dvec2 getCenter() const { return m_center; }
    double getArea() const { return m_area; }

private:
    glm::dvec2 m_center{0.0, 0.0};
    double m_area = 0.0;
};
