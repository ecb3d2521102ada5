#include "interlacer/sphericallightfield.h"

#include <cmath>
#include <limits>

SphericalLightField::SphericalLightField(Data&& data)
    : m_cellSize(data.cellSize)
    , m_angleOfView(data.angleOfView)
    , m_interlacingDistance(data.interlacingDistance) {
    const double c = m_cellSize, d = m_interlacingDistance;
    m_lensCenterDistance = d * c / (2.0 * d * std::tan(m_angleOfView / 2.0) + c);
    m_k = m_lensCenterDistance / d;
    m_lensSize = (1.0 - m_k) * c;
}

void SphericalLightField::setViewingPoint(double x, double, double z) {
    m_viewpointOffset = x;
    m_interlacingDistance = z;
    m_k = m_lensCenterDistance / z;
    m_cellSize = m_lensSize / (1.0 - m_k);
    m_cellOffset = m_lensOffset / (1.0 - m_k) - m_k * x / (1.0 - m_k);
}

void SphericalLightField::setLensOffset(double x, double) {
    m_lensOffset = x;
    m_cellOffset = x / (1.0 - m_k) - m_k * m_viewpointOffset / (1.0 - m_k);
}

void SphericalLightField::setCellOffset(double x, double) {
    m_cellOffset = x;
    m_lensOffset = x * (1.0 - m_k) + m_k * m_viewpointOffset;
}

Ray SphericalLightField::ray(double x, double) const {
    const double size = std::abs(m_cellSize);
    const double m = std::round((x - m_cellOffset) / size);
    const double cellCenter = m * size + m_cellOffset;
    const double lensCenter = cellCenter * (1.0 - m_k) + m_k * m_viewpointOffset;
    return Ray(Point(x, 0.0, 0.0), Direction(lensCenter - x, 0.0, m_lensCenterDistance), 0.0,
               std::numeric_limits<double>::infinity());
}

PixelPartitions SphericalLightField::split(const Rectangle& r) const {
    const double x0 = r.m_x, x1 = x0 + r.m_width;
    const double cellEdge = (std::round((x0 - m_cellOffset) / m_cellSize) + 0.5) * m_cellSize + m_cellOffset;
    const double b = std::min(x1, cellEdge);
    const double y = r.m_y + r.m_height / 2.0;
    PixelPartitions pieces;
    if (b > x0)
        pieces.append(PixelPartition({(x0 + b) / 2.0, y}, (b - x0) * r.m_height));
    if (x1 > b)
        pieces.append(PixelPartition({(b + x1) / 2.0, y}, (x1 - b) * r.m_height));
    return pieces;
}
