#pragma once

#include <glm/vec2.hpp>

// Axis-aligned rectangle given by its lower-left corner and its size; in
// inches when it comes from a Canvas.
class Rectangle {
public:
    Rectangle() = default;
    Rectangle(double x, double y, double width, double height);
    virtual ~Rectangle() = default;

    virtual double getArea() const;
    virtual glm::dvec2 getCenter() const;

    double m_x = 0.0;
    double m_y = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
};
