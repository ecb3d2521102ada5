#pragma once

#include "common/geometry/point.h"

// Segment from a start point to an end point.
class Vector {
public:
    Vector(const Point& start, const Point& end)
        : start(start)
        , end(end) {}

    Point start;
    Point end;
};
