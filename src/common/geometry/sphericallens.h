#pragma once

#include "common/geometry/ray.h"

#include <glm/vec2.hpp>

// Cross-section of one cylindrical lenticule. Lens axis z runs from the apex
// (z = 0) into the lens towards the back plane, y across the lens; the centre
// of curvature lies at z = radiusOfCurvature. Inches and radians.
class SphericalLens {
public:
    SphericalLens(double lensSize, double radiusOfCurvature, double thickness, double refractiveIndex,
                  double angleOfView);

    double lensSize() const { return m_lensSize; }
    double radiusOfCurvature() const { return m_radiusOfCurvature; }
    double thickness() const { return m_thickness; }
    double refractiveIndex() const { return m_refractiveIndex; }
    double angleOfView() const { return m_angleOfView; }

    // Ray inside the lens after an axis-parallel ray enters the surface at (x, y).
    static Ray transmittedRay(double radiusOfCurvature, double refractiveIndex, double x, double y);
    // Point of r1 where r1 and r2 cross in the y-z plane.
    static Point intersect(const Ray& r1, const Ray& r2);
    // Point of best focus inside the lens as (z, y).
    static glm::dvec2 optimalFocus(double radiusOfCurvature, double refractiveIndex, double lensSize);
    // Lens whose best focus lies on a back plane backDistance behind its centre of curvature.
    static SphericalLens findOptimalLens(double refractiveIndex, double backDistance, double lensSize,
                                         double angleOfView);
    static SphericalLens lensWithOptimalFocusOnBackPlane(double refractiveIndex, double angleOfView,
                                                         double lensSize);
    // Lens seen from viewingDistance whose projection onto the back plane is one cell.
    static SphericalLens lensWithOptimalFocusOnBackPlane(double refractiveIndex, double angleOfView,
                                                         double cellSize, double viewingDistance);
    // The printed cell is the lens projected from the viewing point onto the back plane.
    static double toLensSize(double angleOfView, double cellSize, double viewingDistance);
    static double toCellSize(double angleOfView, double lensSize, double viewingDistance);

private:
    double m_lensSize;
    double m_radiusOfCurvature;
    double m_thickness;
    double m_refractiveIndex;
    double m_angleOfView;
};
