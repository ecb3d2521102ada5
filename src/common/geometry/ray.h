#pragma once

#include "common/geometry/point.h"
#include "common/geometry/vector.h"

// Half-line origin + t * direction for t in [tMin, tMax]; the direction is not
// normalised. Assigning a ray replaces origin and direction only: the target
// keeps its own parameter range.
class Ray {
public:
    Ray(const Point& origin, const Direction& direction, double tMin, double tMax)
        : origin(origin)
        , direction(direction)
        , tMin(tMin)
        , tMax(tMax) {}
    Ray(const Vector& v, double tMin, double tMax)
        : Ray(v.start, v.end - v.start, tMin, tMax) {}
    Ray(const Ray&) = default;

    Ray& operator=(const Ray& other) {
        origin = other.origin;
        direction = other.direction;
        return *this;
    }

    Point operator()(double t) const { return origin + t * direction; }

    Point origin;
    Direction direction;
    double tMin;
    double tMax;
};
