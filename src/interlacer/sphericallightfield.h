#pragma once

#include "interlacer/lightfield.h"

// Light field of a sheet of cylindrical lenses seen from one viewing point:
// every printed cell is the central projection of its lens from the viewing
// point onto the print. Cross-section in inches, x across the lenses, z from
// the print towards the viewer.
class SphericalLightField : public LightField {
public:
    struct Data {
        double cellSize;
        double angleOfView;
        double interlacingDistance;
    };

    explicit SphericalLightField(Data&& data);

    Ray ray(double x, double y) const override;
    PixelPartitions split(const Rectangle& rectangle) const override;
    void setLensOffset(double x, double y) override;
    void setCellOffset(double x, double y) override;
    void setViewingPoint(double x, double y, double z) override;

    double cellSize() const { return m_cellSize; }
    double angleOfView() const { return m_angleOfView; }
    double interlacingDistance() const { return m_interlacingDistance; }
    double lensSize() const { return m_lensSize; }
    double lensCenterDistance() const { return m_lensCenterDistance; }
    double lensOffset() const { return m_lensOffset; }
    double cellOffset() const { return m_cellOffset; }
    double viewpointOffset() const { return m_viewpointOffset; }

private:
    double m_cellSize;
    double m_angleOfView;
    double m_interlacingDistance;
    double m_lensSize;
    double m_lensCenterDistance;
    double m_lensOffset = 0.0;
    double m_cellOffset = 0.0;
    double m_viewpointOffset = 0.0;
    double m_k;
};
