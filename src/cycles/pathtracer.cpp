/*
 * Traces one camera path per pixel sample and returns its radiance. The sample number and pixel
 * select a filtered position on the view plane, which becomes a ray; the loop then follows it
 * through glass, choosing reflection or refraction at random, until it reaches an emitter, the
 * background or an absorbing surface. Throughput collects the glass colors on the way. The tracer
 * copies the camera snapshot but refers to the scene, which must outlive it.
 */
#include "cycles/pathtracer.h"

#include "cycles/fresnel.h"
#include "cycles/pixelfilter.h"
#include "cycles/samplesequence.h"
#include "cycles/scene/camera.h"

#include <bit>
#include <cmath>

namespace ccl {

namespace {
// Moves a point off a surface along the normal by a few units in the last place of its
// coordinates, scaled with their magnitude (Waechter and Binder): thin lenses next to
// large coordinates need an offset relative to the coordinate, never a fixed epsilon.
float3 offsetRay(float3 p, float3 n) {
    constexpr float Origin = 1.0f / 32.0f;
    constexpr float FloatScale = 1.0f / 65536.0f;
    constexpr float IntScale = 64.0f;
    const auto nudge = [](float coordinate, float normal) {
        // Truncation means a normal component below 1/64 in size gives zero units.
        const auto units = static_cast<std::int32_t>(IntScale * normal);
        const auto bits = std::bit_cast<std::int32_t>(coordinate);
        // Adding to the bits of a negative float increases its magnitude, so the sign is flipped
        // there to keep the move along the normal. At coordinate 1 with normal 1 the step is 64
        // units of 2^-23, about 7.6e-6.
        const float moved = std::bit_cast<float>(bits + (coordinate < 0.0f ? -units : units));
        // Near zero the float spacing shrinks so far that a step in units would be negligible, so
        // below 1/32 a fixed distance is used.
        return std::fabs(coordinate) < Origin ? coordinate + FloatScale * normal : moved;
    };
    return {nudge(p.x, n.x), nudge(p.y, n.y), nudge(p.z, n.z)};
}

// Rotates about x, then y, then z; the order matters. With 90 degrees about x and y, (0, 1, 0)
// goes to (0, 0, 1) and then to (1, 0, 0).
float3 rotateEuler(float3 v, float3 angles) {
    const float cx = std::cos(angles.x), sx = std::sin(angles.x);
    const float cy = std::cos(angles.y), sy = std::sin(angles.y);
    const float cz = std::cos(angles.z), sz = std::sin(angles.z);
    v = {v.x, cx * v.y - sx * v.z, sx * v.y + cx * v.z};
    v = {cy * v.x + sy * v.z, v.y, -sy * v.x + cy * v.z};
    return {cz * v.x - sz * v.y, sz * v.x + cz * v.y, v.z};
}

float3 applyMapping(const SurfaceMaterial& m, float3 v) {
    switch (m.mappingType) {
    case 1: { // texture: the inverse of the point mapping
        const float3 shifted = v - m.mappingLocation;
        const float3 r = rotateEuler(shifted, -m.mappingRotation);
        return {r.x / m.mappingScale.x, r.y / m.mappingScale.y, r.z / m.mappingScale.z};
    }
    case 2:
    // Scale comes before rotation, as in the default case, but the location is left out.
    case 3: return rotateEuler(v * m.mappingScale, m.mappingRotation);
    default: return rotateEuler(v * m.mappingScale, m.mappingRotation) + m.mappingLocation;
    }
}
} // namespace

CameraSnapshot CameraSnapshot::of(const Camera& camera) {
    CameraSnapshot snapshot;
    snapshot.matrix = camera.get_matrix();
    snapshot.fov = camera.get_fov();
    snapshot.viewplane = camera.viewplane;
    snapshot.nearclip = camera.get_nearclip();
    snapshot.farclip = camera.get_farclip();
    return snapshot;
}

PathTracer::PathTracer(const TracerScene& scene, const CameraSnapshot& camera, int width, int height)
    : m_scene(scene)
    , m_camera(camera)
    , m_tanHalfFov(std::tan(camera.fov * 0.5f))
    , m_origin(transform_get_column(&camera.matrix, 3))
    , m_width(width)
    , m_height(height) {}

float3 PathTracer::emission(const SurfaceMaterial& material, const TracerTriangle& triangle,
                            const TracerHit& hit) const {
    if (!material.texture)
        return material.color * material.strength;
    float2 uv{};
    if (triangle.hasUv) {
        // The hit's u and v weight the second and third vertices, and w the first. A triangle
        // without UVs uses (0, 0) throughout, before mapping.
        const float w = 1.0f - hit.u - hit.v;
        uv = {w * triangle.uv0.x + hit.u * triangle.uv1.x + hit.v * triangle.uv2.x,
              w * triangle.uv0.y + hit.u * triangle.uv1.y + hit.v * triangle.uv2.y};
    }
    float3 coordinate{uv.x, uv.y, 0.0f};
    if (material.textureMapping)
        coordinate = applyMapping(material, coordinate);
    return material.texture->lookup(coordinate.x, coordinate.y, material.interpolation, material.extension,
                                    material.srgb) *
           material.strength;
}

float3 PathTracer::sample_pixel(int x, int y, std::uint32_t sample) const {
    const std::uint32_t seed = SampleSequence::pixel_seed(x, y);
    const float2 jitter = SampleSequence::sample_2d(sample, seed, 0);
    const PixelFilter& filter = PixelFilter::instance();
    // Drawing the offset from the filter's distribution lets samples be averaged with equal
    // weight. With width 100, x = 0 and no offset, rx is 0.005, which a plane from -1 to 1 turns
    // into -0.99.
    const float rx = (static_cast<float>(x) + 0.5f + filter.offset(jitter.x)) / static_cast<float>(m_width);
    const float ry = (static_cast<float>(y) + 0.5f + filter.offset(jitter.y)) / static_cast<float>(m_height);
    const BoundBox2D& plane = m_camera.viewplane;
    const float sx = plane.left + rx * (plane.right - plane.left);
    const float sy = plane.bottom + ry * (plane.top - plane.bottom);
    const float3 local = normalize(make_float3(sx * m_tanHalfFov, sy * m_tanHalfFov, 1.0f));

    float3 origin = m_origin;
    float3 direction = normalize(transform_direction(&m_camera.matrix, local));
    // With local.z = 0.8, a clip distance of 1 becomes 1.25 along the ray.
    float tnear = m_camera.nearclip / local.z; // the clip distances are measured along the view axis
    float tfar = m_camera.farclip / local.z;
    float3 throughput{1.0f, 1.0f, 1.0f};
    int ignored = -1;

    for (int bounce = 0; bounce < MaxBounces; ++bounce) {
        TracerHit hit;
        if (!m_scene.intersect(origin, direction, tnear, tfar, ignored, hit)) {
            const SurfaceMaterial& world = m_scene.background();
            return throughput *
                   (world.kind == SurfaceMaterial::Emit ? world.color * world.strength : float3{});
        }
        const TracerTriangle& triangle = m_scene.triangle(hit.triangle);
        const SurfaceMaterial& material = m_scene.material(triangle.material);
        if (material.kind == SurfaceMaterial::Emit)
            return throughput * emission(material, triangle, hit); // both sides emit
        if (material.kind != SurfaceMaterial::Glass)
            return {};

        // Rebuild the hit point from the vertices: accurate to the precision of the triangle.
        const float w = 1.0f - hit.u - hit.v;
        const float3 point = triangle.v0 * w + triangle.v1 * hit.u + triangle.v2 * hit.v;
        float3 normal = normalize(cross(triangle.v1 - triangle.v0, triangle.v2 - triangle.v0));
        // Positive when the ray arrives against the winding normal. Otherwise the normal is
        // flipped, so the formulas below can assume it faces the incoming ray, and the index ratio
        // is inverted: 1.5 becomes about 0.667.
        float cosi = -dot(direction, normal);
        float eta = material.ior; // entering against the normal
        if (cosi < 0.0f) {
            normal = -normal;
            cosi = -cosi;
            eta = 1.0f / material.ior;
        }
        float cost = 0.0f;
        const float reflectance = fresnel_dielectric(cosi, eta, &cost);
        // Dimension 0 belongs to the filter jitter, so scattering starts at 1 and each bounce gets
        // its own number.
        const float choice = SampleSequence::sample_1d(sample, seed, 1 + static_cast<std::uint32_t>(bounce));
        // Reflecting with probability equal to the reflectance cancels that factor, so both
        // branches multiply throughput by the color alone. The choice stays below 1, so a
        // reflectance of 1 always reflects.
        if (choice < reflectance) {
            direction = normalize(direction + normal * (2.0f * cosi));
            origin = offsetRay(point, normal);
        } else {
            // Dividing by eta scales the tangential part, and the normal term leaves -cost along
            // the normal. Direction (0.6, 0, -0.8) with normal (0, 0, 1) and eta 1.5 becomes about
            // (0.4, 0, -0.917). The origin then moves to the far side.
            direction = normalize(direction * (1.0f / eta) + normal * (cosi / eta - cost));
            origin = offsetRay(point, -normal);
        }
        throughput = throughput * material.color;
        ignored = hit.triangle;
        // The near clip applies to the camera ray; later segments may start right next to another
        // surface.
        tnear = 0.0f;
        tfar = m_camera.farclip;
    }
    // The path used up its bounces inside glass. An emitter can thus be seen through at most seven
    // glass hits, as the eighth query must find it.
    return {};
}

} // namespace ccl
