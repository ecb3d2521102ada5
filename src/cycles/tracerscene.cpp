/*
 * Turns the scene's meshes and shader graphs into flat arrays and an Embree BVH, and answers
 * closest-hit queries on them. A build bakes object transforms into world-space triangles,
 * compiles each shader it meets into one material, and records where the triangles of each Embree
 * geometry begin. That offset plus Embree's primitive number is the index into the triangle array,
 * and both the query and its filter rely on it. A build must finish before queries start, because
 * it releases and refills what they read.
 */
#include "cycles/tracerscene.h"

#include "cycles/scene/mesh.h"
#include "cycles/scene/object.h"
#include "cycles/scene/scene.h"
#include "cycles/scene/shader.h"
#include "cycles/scene/shader_graph.h"
#include "cycles/scene/shader_nodes.h"

#include <QDebug>

#include <cmath>

namespace ccl {

namespace {
// Embree calls this on its own errors; it only logs, so the failing call still returns to its
// caller.
void embreeError(void*, RTCError code, const char* message) {
    qWarning() << "Cycles: Embree error" << int(code) << (message ? message : "");
}

bool isFinite(float3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Query context carrying the triangle a secondary ray leaves: a flat triangle cannot be
// hit again by a ray leaving it, and skipping it spares grazing self-hits.
struct IgnoringContext {
    // Must stay the first member: Embree is given a pointer to it, and the filter casts that
    // pointer back to the whole struct.
    RTCRayQueryContext base;
    const std::vector<unsigned>* offsets;
    // Index into the scene's triangle array, not an Embree primitive number; negative skips
    // nothing.
    int ignoredTriangle;
};

// Embree calls this for candidate hits during traversal. Clearing a valid entry rejects that hit,
// and the search goes on for others.
void ignoreTriangleFilter(const RTCFilterFunctionNArguments* args) {
    const auto* context = reinterpret_cast<const IgnoringContext*>(args->context);
    if (context->ignoredTriangle < 0)
        return;
    for (unsigned i = 0; i < args->N; ++i) {
        if (args->valid[i] == 0)
            continue;
        const unsigned geometry = RTCHitN_geomID(args->hit, args->N, i);
        const unsigned primitive = RTCHitN_primID(args->hit, args->N, i);
        // With offsets 0 and 12, primitive 3 of geometry 1 is triangle 15.
        if (static_cast<int>((*context->offsets)[geometry] + primitive) == context->ignoredTriangle)
            args->valid[i] = 0;
    }
}

// The node feeding a socket, or null when the socket does not exist or has no link.
const ShaderNode* linkedNode(const ShaderInput* input) {
    return input && input->link ? input->link->parent : nullptr;
}

// Reads the value stored on the socket itself and does not look at a link, so callers check for
// one separately.
float3 inputColor(const ShaderNode& node, const char* name) {
    const ShaderInput* input = node.input(name);
    return input ? node.get_float3(input->socket_type) : float3{};
}

float inputFloat(const ShaderNode& node, const char* name) {
    const ShaderInput* input = node.input(name);
    return input ? node.get_float(input->socket_type) : 0.0f;
}
} // namespace

TracerScene::TracerScene() {
    // Without a device, build stops before the geometry and intersect reports no hit, so the
    // object stays usable.
    m_device = rtcNewDevice(nullptr);
    if (m_device)
        rtcSetDeviceErrorFunction(m_device, embreeError, nullptr);
    else
        qCritical() << "Cycles: cannot create the Embree device";
}

TracerScene::~TracerScene() {
    // The BVH was made from the device, so it goes first.
    release_bvh();
    if (m_device)
        rtcReleaseDevice(m_device);
}

void TracerScene::release_bvh() {
    if (m_bvh)
        rtcReleaseScene(m_bvh);
    // Reset so that a second release does nothing and intersect sees that there is no BVH.
    m_bvh = nullptr;
}

// Reduces a shader graph to the node at its surface output. Without a shader, a graph or a linked
// node, the default material is returned, which absorbs.
SurfaceMaterial TracerScene::compile(const Shader* shader) {
    SurfaceMaterial material;
    if (!shader || !shader->graph)
        return material;
    const ShaderNode* node = linkedNode(shader->graph->output()->input("Surface"));
    if (!node)
        return material;
    if (dynamic_cast<const GlassBsdfNode*>(node)) {
        material.kind = SurfaceMaterial::Glass;
        material.ior = inputFloat(*node, "IOR");
        // A linked tint is not evaluated; white stands in for it.
        material.color = linkedNode(node->input("Color")) ? make_float3(1.0f) : inputColor(*node, "Color");
        return material;
    }
    if (!dynamic_cast<const EmissionNode*>(node) && !dynamic_cast<const BackgroundNode*>(node)) {
        qWarning() << "Cycles: surface node" << node->type->name.c_str() << "is not supported; it absorbs";
        return material;
    }
    material.kind = SurfaceMaterial::Emit;
    material.strength = inputFloat(*node, "Strength");
    // Taken before the link is examined, so it remains the colour when the linked node is of an
    // unsupported kind.
    material.color = inputColor(*node, "Color");
    const ShaderNode* colorSource = linkedNode(node->input("Color"));
    const auto* image = dynamic_cast<const ImageTextureNode*>(colorSource);
    if (!colorSource)
        return material;
    if (!image) {
        qWarning() << "Cycles: colour node" << colorSource->type->name.c_str() << "is not supported";
        return material;
    }
    const std::string filename = image->get_string(*image->type->find_input(ustring("filename"))).string();
    // The reference points into the map, so assigning to it fills the cache. An unreadable file is
    // cached as well, since load returns an image even then.
    auto& texture = m_textures[filename];
    if (!texture)
        texture = TextureImage::load(filename);
    material.texture = texture;
    material.srgb = image->get_string(*image->type->find_input(ustring("colorspace"))) == u_colorspace_srgb;
    material.interpolation = image->get_int(*image->type->find_input(ustring("interpolation")));
    material.extension = image->get_int(*image->type->find_input(ustring("extension")));
    // Only a mapping node linked directly to the image's vector input is recognised; its values
    // are read as constants.
    if (const auto* mapping = dynamic_cast<const MappingNode*>(linkedNode(image->input("Vector")))) {
        material.textureMapping = true;
        material.mappingType = mapping->get_int(*mapping->type->find_input(ustring("mapping_type")));
        material.mappingLocation = inputColor(*mapping, "Location");
        material.mappingRotation = inputColor(*mapping, "Rotation");
        material.mappingScale = inputColor(*mapping, "Scale");
    }
    return material;
}

// Gives each distinct shader one material per build. The map belongs to the caller, so indices do
// not carry over to a later build, which clears the materials.
int TracerScene::material_index(const Shader* shader, std::map<const Shader*, int>& indices) {
    const auto found = indices.find(shader);
    if (found != indices.end())
        return found->second;
    m_materials.push_back(compile(shader));
    const int index = static_cast<int>(m_materials.size()) - 1;
    indices.emplace(shader, index);
    return index;
}

void TracerScene::build(Scene& scene) {
    release_bvh();
    m_triangles.clear();
    m_geometryOffsets.clear();
    m_materials.clear();
    std::map<const Shader*, int> indices;
    // Has to be the first call after clearing, so that a null shader gets index 0, the default of
    // a triangle's material.
    material_index(nullptr, indices); // index 0: absorbs
    m_background = compile(scene.default_background);

    if (!m_device)
        return;
    m_bvh = rtcNewScene(m_device);
    // Robust mode avoids losing hits at shared edges, at some cost in speed; the second flag
    // allows queries to bring their own filter.
    rtcSetSceneFlags(m_bvh, RTC_SCENE_FLAG_ROBUST | RTC_SCENE_FLAG_FILTER_FUNCTION_IN_ARGUMENTS);
    rtcSetSceneBuildQuality(m_bvh, RTC_BUILD_QUALITY_HIGH);

    for (Object* object : scene.objects) {
        const auto* mesh = dynamic_cast<const Mesh*>(object->get_geometry());
        if (!mesh || mesh->num_triangles() == 0)
            continue;
        const Transform tfm = object->get_tfm();
        const array<float3>& verts = mesh->get_verts();
        const array<int>& indicesOfMesh = mesh->get_triangles();
        const array<int>& shaderOfTriangle = mesh->get_shader();
        const array<Node*>& usedShaders = mesh->get_used_shaders();
        const Attribute* uv = mesh->attributes.find(ATTR_STD_UV);

        // Vertices are transformed per object, so a mesh used by two objects is stored twice and
        // the BVH needs no instances.
        std::vector<float3> world(verts.size());
        for (std::size_t i = 0; i < verts.size(); ++i)
            world[i] = transform_point(&tfm, verts[i]);

        const std::size_t first = m_triangles.size();
        for (std::size_t t = 0; t < mesh->num_triangles(); ++t) {
            const int i0 = indicesOfMesh[3 * t];
            const int i1 = indicesOfMesh[3 * t + 1];
            const int i2 = indicesOfMesh[3 * t + 2];
            const auto valid = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < world.size(); };
            if (!valid(i0) || !valid(i1) || !valid(i2) || !isFinite(world[i0]) || !isFinite(world[i1]) ||
                !isFinite(world[i2]))
                continue; // a broken triangle is left out rather than handed to the BVH
            TracerTriangle triangle{world[i0], world[i1], world[i2]};
            const int slot = t < shaderOfTriangle.size() ? shaderOfTriangle[t] : 0;
            // A slot outside the list falls back to the default surface; an entry that is not a
            // shader becomes null and so absorbs.
            const Shader* shader = slot >= 0 && static_cast<std::size_t>(slot) < usedShaders.size()
                                       ? dynamic_cast<const Shader*>(usedShaders[slot])
                                       : scene.default_surface;
            triangle.material = material_index(shader, indices);
            // UVs are stored per corner, so triangle 2 needs at least 9 of them. They are indexed
            // by the mesh's own t, which keeps them matched when earlier triangles were left out.
            if (uv && uv->data_float2() && uv->element_count() >= 3 * (t + 1)) {
                const float2* corners = uv->data_float2() + 3 * t;
                triangle.hasUv = true;
                triangle.uv0 = corners[0];
                triangle.uv1 = corners[1];
                triangle.uv2 = corners[2];
            }
            m_triangles.push_back(triangle);
        }
        // Counts the triangles kept, which may be fewer than the mesh has; with none left, no
        // geometry is made.
        const std::size_t count = m_triangles.size() - first;
        if (count == 0)
            continue;

        RTCGeometry geometry = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertexBuffer = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * count));
        auto* indexBuffer = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), count));
        // Corners are not shared, so primitive t is the triangle at first + t. For t = 2, c = 1
        // the position goes to floats 21 to 23, and index entry 7 holds 7.
        for (std::size_t t = 0; t < count; ++t) {
            const TracerTriangle& triangle = m_triangles[first + t];
            const float3 corners[3] = {triangle.v0, triangle.v1, triangle.v2};
            for (int c = 0; c < 3; ++c) {
                vertexBuffer[9 * t + 3 * c] = corners[c].x;
                vertexBuffer[9 * t + 3 * c + 1] = corners[c].y;
                vertexBuffer[9 * t + 3 * c + 2] = corners[c].z;
                indexBuffer[3 * t + c] = static_cast<unsigned>(3 * t + c);
            }
        }
        // Lets the filter passed with a query run on hits of this geometry.
        rtcSetGeometryEnableFilterFunctionFromArguments(geometry, true);
        rtcCommitGeometry(geometry);
        const unsigned geometryId = rtcAttachGeometry(m_bvh, geometry);
        // The scene holds its own reference after attaching, so this one can go.
        rtcReleaseGeometry(geometry);
        // Indexed by the id Embree returned, so the table grows to fit whatever id that is.
        if (m_geometryOffsets.size() <= geometryId)
            m_geometryOffsets.resize(geometryId + 1, 0);
        m_geometryOffsets[geometryId] = static_cast<unsigned>(first);
    }
    // Builds the BVH; attached geometry cannot be queried before this.
    rtcCommitScene(m_bvh);
}

// Leaves hit untouched when it returns false. It changes no member, and the context lives on the
// caller's stack, so workers can query at the same time.
bool TracerScene::intersect(float3 org, float3 dir, float tnear, float tfar, int ignoredTriangle,
                            TracerHit& hit) const {
    if (!m_bvh || m_triangles.empty())
        return false;
    IgnoringContext context;
    rtcInitRayQueryContext(&context.base);
    context.offsets = &m_geometryOffsets;
    context.ignoredTriangle = ignoredTriangle;

    RTCIntersectArguments args;
    rtcInitIntersectArguments(&args);
    args.context = &context.base;
    args.filter = ignoreTriangleFilter;
    args.flags = static_cast<RTCRayQueryFlags>(args.flags | RTC_RAY_QUERY_FLAG_INVOKE_ARGUMENT_FILTER);

    RTCRayHit rayHit{};
    rayHit.ray.org_x = org.x;
    rayHit.ray.org_y = org.y;
    rayHit.ray.org_z = org.z;
    rayHit.ray.dir_x = dir.x;
    rayHit.ray.dir_y = dir.y;
    rayHit.ray.dir_z = dir.z;
    rayHit.ray.tnear = tnear;
    rayHit.ray.tfar = tfar;
    rayHit.ray.mask = ~0u;
    // The zeroed struct would name geometry 0, a real id, so the invalid id is set to make a miss
    // recognisable.
    rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rayHit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(m_bvh, &rayHit, &args);
    if (rayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
        return false;
    hit.triangle = static_cast<int>(m_geometryOffsets[rayHit.hit.geomID] + rayHit.hit.primID);
    hit.u = rayHit.hit.u;
    hit.v = rayHit.hit.v;
    return true;
}

} // namespace ccl
