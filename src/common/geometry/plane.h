#pragma once

#include "common/geometry/point.h"

// Plane through a point, facing along its normal.
class Plane {
public:
    Plane(const Point& point, const Direction& normal)
        : point(point)
        , normal(normal) {}

    Point point;
    Direction normal;
};
