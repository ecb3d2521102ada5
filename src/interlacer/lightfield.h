#pragma once

#include "interlacer/pixelpartition.h"
#include "interlacer/rectangle.h"

#include "common/geometry/ray.h"

#include <QVarLengthArray>

// At most two pieces: a pixel is cut once, at the cell edge it crosses.
using PixelPartitions = QVarLengthArray<PixelPartition, 2>;

// Which ray leaves a point of the print through the lens above it, and how a
// pixel is cut where two lens cells meet. Implementations are read-only once
// set up, so their const operations may run on several threads.
class LightField {
public:
    virtual ~LightField() = default;
    virtual Ray ray(double x, double y) const = 0;
    virtual PixelPartitions split(const Rectangle& rectangle) const = 0;
    virtual void setLensOffset(double x, double y) = 0;
    virtual void setCellOffset(double x, double y) = 0;
    virtual void setViewingPoint(double x, double y, double z) = 0;
};
