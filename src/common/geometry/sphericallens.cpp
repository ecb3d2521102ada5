#include "common/geometry/sphericallens.h"

#include <cmath>
#include <limits>

namespace {
constexpr int maxIterations = 100;
constexpr double relativeTolerance = 1e-9;

double backDistanceForCell(double angleOfView, double cellSize, double viewingDistance) {
    return viewingDistance * cellSize / (2.0 * viewingDistance * std::tan(angleOfView / 2.0) + cellSize);
}
} // namespace

SphericalLens::SphericalLens(double lensSize, double radiusOfCurvature, double thickness,
                             double refractiveIndex, double angleOfView)
    : m_lensSize(lensSize)
    , m_radiusOfCurvature(radiusOfCurvature)
    , m_thickness(thickness)
    , m_refractiveIndex(refractiveIndex)
    , m_angleOfView(angleOfView) {}

Ray SphericalLens::transmittedRay(double radiusOfCurvature, double refractiveIndex, double x, double y) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double rho = std::sqrt(x * x + y * y);
    if (rho == 0.0)
        return Ray(Point(0.0, 0.0, 0.0), Direction(0.0, 0.0, 1.0), 0.0, infinity);
    const double r = radiusOfCurvature;
    // Incidence on the sphere, then Snell's law from air into the lens.
    const double sin1 = rho / r;
    const double cos1 = std::sqrt(1.0 - sin1 * sin1);
    const double sin2 = sin1 / refractiveIndex;
    const double cos2 = std::sqrt(1.0 - sin2 * sin2);
    // Sine and cosine of the deviation angle1 - angle2.
    const double s = sin1 * cos2 - sin2 * cos1;
    const double c = cos1 * cos2 + sin1 * sin2;
    const Point entry(x, y, r - std::sqrt(r * r - rho * rho));
    return Ray(entry, Direction(-s * x / rho, -s * y / rho, c), 0.0, infinity);
}

Point SphericalLens::intersect(const Ray& r1, const Ray& r2) {
    const Point& o1 = r1.origin;
    const Point& o2 = r2.origin;
    const Direction& d1 = r1.direction;
    const Direction& d2 = r2.direction;
    const double t = (o1.y * d2.z + o2.z * d2.y - o2.y * d2.z - o1.z * d2.y) / (d2.y * d1.z - d2.z * d1.y);
    return r1(t);
}

glm::dvec2 SphericalLens::optimalFocus(double radiusOfCurvature, double refractiveIndex, double lensSize) {
    const double r = radiusOfCurvature;
    const double n = refractiveIndex;
    const Ray marginal = transmittedRay(r, n, 0.0, -lensSize / 2.0);
    double lo = 0.0;
    double mid = lensSize / 4.0;
    double hi = lensSize / 2.0;
    Point best = intersect(marginal, transmittedRay(r, n, 0.0, mid));
    for (int i = 0; i < maxIterations && hi - lo > relativeTolerance * lensSize; ++i) {
        const Point lower = intersect(marginal, transmittedRay(r, n, 0.0, (lo + mid) / 2.0));
        if (lower.y > best.y) {
            best = lower;
            hi = mid;
            mid = (lo + mid) / 2.0;
        } else {
            best = intersect(marginal, transmittedRay(r, n, 0.0, (mid + hi) / 2.0));
            lo = mid;
            mid = (mid + hi) / 2.0;
        }
    }
    return glm::dvec2(best.z, best.y);
}

SphericalLens SphericalLens::findOptimalLens(double refractiveIndex, double backDistance, double lensSize,
                                             double angleOfView) {
    const double n = refractiveIndex;
    const double d = backDistance;
    // Bisect the radius upwards from the paraxial one, (n - 1) d.
    double lo = (n - 1.0) * d;
    double hi = std::sqrt(n * n - 1.0) * d;
    double r = 0.0;
    for (int i = 0; i < maxIterations && std::abs(hi - lo) > relativeTolerance * lensSize; ++i) {
        r = (lo + hi) / 2.0;
        const double focusDepth = optimalFocus(r, n, lensSize).x;
        if (focusDepth - d - r > 0.0)
            hi = r;
        else
            lo = r;
    }
    return SphericalLens(lensSize, r, d + r, n, angleOfView);
}

SphericalLens SphericalLens::lensWithOptimalFocusOnBackPlane(double refractiveIndex, double angleOfView,
                                                             double lensSize) {
    const double backDistance = lensSize * 0.5 / std::tan(angleOfView / 2.0);
    return findOptimalLens(refractiveIndex, backDistance, lensSize, angleOfView);
}

SphericalLens SphericalLens::lensWithOptimalFocusOnBackPlane(double refractiveIndex, double angleOfView,
                                                             double cellSize, double viewingDistance) {
    const double backDistance = backDistanceForCell(angleOfView, cellSize, viewingDistance);
    const double lensSize = (viewingDistance - backDistance) * cellSize / viewingDistance;
    return findOptimalLens(refractiveIndex, backDistance, lensSize, angleOfView);
}

double SphericalLens::toLensSize(double angleOfView, double cellSize, double viewingDistance) {
    return (viewingDistance - backDistanceForCell(angleOfView, cellSize, viewingDistance)) * cellSize /
           viewingDistance;
}

double SphericalLens::toCellSize(double angleOfView, double lensSize, double viewingDistance) {
    return lensSize * viewingDistance / (viewingDistance - lensSize * 0.5 / std::tan(angleOfView / 2.0));
}
