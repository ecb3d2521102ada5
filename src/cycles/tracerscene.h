#pragma once

#include "cycles/textureimage.h"
#include "cycles/util/transform.h"

#include <embree4/rtcore.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ccl {

class Scene;
class Shader;

// What a surface does with a ray that hits it.
struct SurfaceMaterial {
    enum Kind { Absorb, Emit, Glass };
    Kind kind = Absorb;
    float3 color{0.0f, 0.0f, 0.0f}; // emitted colour, or glass tint
    float strength = 1.0f;
    float ior = 1.5f;
    // Emission colour from an image at the mapped UV, when set.
    std::shared_ptr<const TextureImage> texture;
    bool srgb = false;
    int interpolation = 1;
    int extension = 0;
    bool textureMapping = false;
    int mappingType = 0;
    float3 mappingLocation{};
    float3 mappingRotation{};
    float3 mappingScale{1.0f, 1.0f, 1.0f};
};

struct TracerTriangle {
    float3 v0, v1, v2; // world space
    int material = 0;
    bool hasUv = false;
    float2 uv0, uv1, uv2;
};

struct TracerHit {
    int triangle = -1;
    float u = 0.0f; // barycentric weight of v1
    float v = 0.0f; // barycentric weight of v2
};

// The scene as the tracer sees it: world-space triangles in an Embree BVH, compiled
// materials and the loaded textures. Built on the session's render thread at a reset
// after the scene's contents changed; read concurrently by the tile workers.
class TracerScene {
public:
    TracerScene();
    ~TracerScene();
    TracerScene(const TracerScene&) = delete;
    TracerScene& operator=(const TracerScene&) = delete;

    // Rebuilds geometry and materials; textures already loaded are kept by file name.
    void build(Scene& scene);

    // Closest hit along org + t * dir for t in (tnear, tfar), skipping one triangle.
    bool intersect(float3 org, float3 dir, float tnear, float tfar, int ignoredTriangle,
                   TracerHit& hit) const;

    const TracerTriangle& triangle(int index) const { return m_triangles[static_cast<std::size_t>(index)]; }
    const SurfaceMaterial& material(int index) const { return m_materials[static_cast<std::size_t>(index)]; }
    const SurfaceMaterial& background() const { return m_background; }
    std::size_t triangle_count() const { return m_triangles.size(); }

private:
    SurfaceMaterial compile(const Shader* shader);
    int material_index(const Shader* shader, std::map<const Shader*, int>& indices);
    void release_bvh();

    RTCDevice m_device = nullptr;
    RTCScene m_bvh = nullptr;
    std::vector<TracerTriangle> m_triangles;
    std::vector<unsigned> m_geometryOffsets; // first triangle of each Embree geometry
    std::vector<SurfaceMaterial> m_materials;
    SurfaceMaterial m_background;
    std::map<std::string, std::shared_ptr<const TextureImage>> m_textures;
};

} // namespace ccl
