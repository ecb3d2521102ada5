/*
 * Builds points from two given texts, or at "0.0", "0.0" by default.
 */
#include "data/position2ddata.h"

Position2DData::Position2DData()
    : m_x("0.0")
    , m_y("0.0") {}

Position2DData::Position2DData(const QString& x, const QString& y)
    : m_x(x)
    , m_y(y) {}
