#pragma once

#include "cycles/tracerscene.h"
#include "cycles/util/boundbox.h"

#include <cstdint>

namespace ccl {

class Camera;

// The camera as it was at a reset.
struct CameraSnapshot {
    Transform matrix = transform_identity();
    float fov = 0.7853982f;
    BoundBox2D viewplane;
    float nearclip = 1e-5f;
    float farclip = 1e8f;

    static CameraSnapshot of(const Camera& camera);
};

// Unidirectional path tracing of the print scene: pinhole camera, emitters seen directly
// or through smooth dielectrics, a uniform world. No light sampling is needed, as there
// are no diffuse surfaces; the throughput only changes by the glass tint.
class PathTracer {
public:
    static constexpr int MaxBounces = 8;

    PathTracer(const TracerScene& scene, const CameraSnapshot& camera, int width, int height);

    // Radiance of sample `sample` of pixel (x, y); y = 0 is the bottom row.
    float3 sample_pixel(int x, int y, std::uint32_t sample) const;

private:
    float3 emission(const SurfaceMaterial& material, const TracerTriangle& triangle,
                    const TracerHit& hit) const;

    const TracerScene& m_scene;
    CameraSnapshot m_camera;
    float m_tanHalfFov;
    float3 m_origin;
    int m_width;
    int m_height;
};

} // namespace ccl
