/*
 * Owns the camera, objects, geometry and shaders, and deletes them in that dependency order:
 * objects before the geometry they refer to, shaders after both. Deleting a node also tags the
 * scene contents as modified. Two default shaders are created with the scene and again after a
 * reset.
 */
#include "cycles/scene/scene.h"

#include "cycles/scene/camera.h"
#include "cycles/scene/geometry.h"
#include "cycles/scene/object.h"
#include "cycles/scene/shader.h"
#include "cycles/scene/shader_graph.h"
#include "cycles/scene/shader_nodes.h"

#include <algorithm>

namespace ccl {

namespace {
template <typename T>
void removeAndDelete(std::vector<T*>& nodes, T* node) {
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    // A pointer that is not in the list, including null, is left alone rather than deleted.
    if (it == nodes.end())
        return;
    nodes.erase(it);
    delete node;
}
} // namespace

Scene::Scene(const SceneParams& sceneParams, Device* sceneDevice)
    : params(sceneParams)
    , device(sceneDevice)
    , camera(new Camera()) {
    camera->set_owner(this);
    create_default_shaders();
}

Scene::~Scene() {
    for (Object* node : objects)
        delete node;
    for (Geometry* node : geometry)
        delete node;
    for (Shader* node : shaders)
        delete node;
    delete camera;
}

void Scene::delete_node(Object* node) {
    removeAndDelete(objects, node);
    tag_contents_modified();
}

void Scene::delete_node(Geometry* node) {
    removeAndDelete(geometry, node);
    tag_contents_modified();
}

void Scene::delete_node(Shader* node) {
    // The default pointers are cleared before the shader is freed, so they cannot dangle.
    if (node == default_surface)
        default_surface = nullptr;
    if (node == default_background)
        default_background = nullptr;
    removeAndDelete(shaders, node);
    tag_contents_modified();
}

void Scene::reset() {
    // delete_node shrinks the vector, which would invalidate iterators, so the loop takes the last
    // element until none remain.
    while (!objects.empty())
        delete_node(objects.back());
    while (!geometry.empty())
        delete_node(geometry.back());
    while (!shaders.empty())
        delete_node(shaders.back());
    // The defaults were deleted with the other shaders, so pointers to them from before the reset
    // are invalid. The camera object survives and is only tagged.
    create_default_shaders();
    camera->tag_modified();
}

void Scene::create_default_shaders() {
    // A surface without a graph absorbs every ray.
    default_surface = create_node<Shader>();
    default_surface->name = ustring("default_surface");
    default_surface->set_graph(std::make_unique<ShaderGraph>());

    default_background = create_node<Shader>();
    default_background->name = ustring("default_background");
    auto graph = std::make_unique<ShaderGraph>();
    auto* background = graph->create_node<BackgroundNode>();
    // The link is made before the graph is moved into the shader, after which the local pointer is
    // empty.
    graph->connect(background->output("Background"), graph->output()->input("Surface"));
    default_background->set_graph(std::move(graph));
}

} // namespace ccl
