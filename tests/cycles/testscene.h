#pragma once

#include "cycles/scene/camera.h"
#include "cycles/scene/mesh.h"
#include "cycles/scene/object.h"
#include "cycles/scene/scene.h"
#include "cycles/scene/shader.h"
#include "cycles/scene/shader_graph.h"
#include "cycles/scene/shader_nodes.h"

#include <string>

// Small scenes built through the node interface: a square emissive panel of half size
// `half` at z = 0, a camera at (0, 0, -distance) whose view just covers the panel, and
// optionally a flat glass sheet at z = -1 in front of it.
namespace TestScene {

inline const ccl::SocketType& socket(const ccl::Node* node, const char* name) {
    return *node->type->find_input(ccl::ustring(name));
}

inline void setWorld(ccl::Scene* scene, ccl::float3 color) {
    auto graph = std::make_unique<ccl::ShaderGraph>();
    auto* background = graph->create_node<ccl::BackgroundNode>();
    background->set(socket(background, "color"), color);
    background->set(socket(background, "strength"), 1.0f);
    graph->connect(background->output("Background"), graph->output()->input("Surface"));
    scene->default_background->set_graph(std::move(graph));
    scene->default_background->tag_update(scene);
}

inline void setCamera(ccl::Scene* scene, float distance, float half) {
    ccl::Camera* camera = scene->camera;
    camera->set(socket(camera, "fov"), 2.0f * std::atan(half / distance));
    camera->set(socket(camera, "matrix"), ccl::make_transform(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -distance));
}

inline ccl::Shader* emissionShader(ccl::Scene* scene, ccl::float3 color, const std::string& texture) {
    auto* shader = scene->create_node<ccl::Shader>();
    auto graph = std::make_unique<ccl::ShaderGraph>();
    auto* emission = graph->create_node<ccl::EmissionNode>();
    emission->set(socket(emission, "color"), color);
    emission->set(socket(emission, "strength"), 1.0f);
    if (!texture.empty()) {
        auto* coordinates = graph->create_node<ccl::TextureCoordinateNode>();
        auto* image = graph->create_node<ccl::ImageTextureNode>();
        image->set(socket(image, "filename"), ccl::ustring(texture));
        image->set(socket(image, "colorspace"), ccl::u_colorspace_srgb);
        graph->connect(coordinates->output("UV"), image->input("Vector"));
        graph->connect(image->output("Color"), emission->input("Color"));
    }
    graph->connect(emission->output("Emission"), graph->output()->input("Surface"));
    shader->set_graph(std::move(graph));
    shader->tag_update(scene);
    return shader;
}

inline ccl::Shader* glassShader(ccl::Scene* scene, float ior) {
    auto* shader = scene->create_node<ccl::Shader>();
    auto graph = std::make_unique<ccl::ShaderGraph>();
    auto* glass = graph->create_node<ccl::GlassBsdfNode>();
    glass->set(socket(glass, "distribution"), "beckmann");
    glass->set(socket(glass, "color"), ccl::make_float3(1.0f));
    glass->set(socket(glass, "IOR"), ior);
    glass->set(socket(glass, "roughness"), 0.0f);
    graph->connect(glass->output("BSDF"), graph->output()->input("Surface"));
    shader->set_graph(std::move(graph));
    shader->tag_update(scene);
    return shader;
}

// A square in the plane z with corners (+-half, +-half); faces -z when towardCamera.
inline ccl::Mesh* addSquare(ccl::Scene* scene, ccl::Shader* shader, float half, float z, bool towardCamera,
                            bool withUv) {
    auto* mesh = scene->create_node<ccl::Mesh>();
    ccl::array<ccl::float3> verts;
    verts.push_back_slow({half, half, z});
    verts.push_back_slow({-half, half, z});
    verts.push_back_slow({-half, -half, z});
    verts.push_back_slow({half, -half, z});
    mesh->set(socket(mesh, "verts"), verts);
    mesh->reserve_mesh(4, 2);
    if (towardCamera) {
        mesh->add_triangle(0, 2, 1, 0, false);
        mesh->add_triangle(0, 3, 2, 0, false);
    } else {
        mesh->add_triangle(0, 1, 2, 0, false);
        mesh->add_triangle(0, 2, 3, 0, false);
    }
    if (withUv) {
        ccl::float2* uv = mesh->attributes.add(ccl::ATTR_STD_UV, ccl::ustring("UVMap"))->data_float2();
        const ccl::float2 corners[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
        const int order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
        for (int i = 0; i < 6; ++i)
            uv[i] = corners[order[towardCamera][i]];
    }
    ccl::array<ccl::Node*> shaders = mesh->get_used_shaders();
    shaders.push_back_slow(shader);
    mesh->set(socket(mesh, "used_shaders"), shaders);
    auto* object = scene->create_node<ccl::Object>();
    object->set(socket(object, "geometry"), static_cast<ccl::Node*>(mesh));
    object->tag_update(scene);
    return mesh;
}

} // namespace TestScene
