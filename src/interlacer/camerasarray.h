#pragma once

#include "common/geometry/ray.h"

#include <cstdint>

// A row of virtual cameras at the viewing distance, one per view, spread over
// the stereo base and repeated with it as period. imageWeight says how
// strongly a view is seen along a ray: a tent over the view's camera, so that
// neighbouring views share the zone between their cameras.
class CamerasArray {
public:
    struct Data {
        std::uint16_t viewCount;
        double angleOfView;
        double distance;
        std::uint16_t sideViews;
    };

    explicit CamerasArray(Data&& data);

    void setScale(double scale) { m_scale = scale; }
    void setOffset(double offset) { m_offset = offset; }
    double stereoBase() const { return m_stereoBase; }

    double imageWeight(std::uint16_t view, const Ray& ray) const;

private:
    Data m_data;
    double m_stereoBase;
    double m_offset = 0.0;
    double m_scale = 1.0;
};
