#pragma once

#include "cycles/graph/node.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

namespace ccl {

class Camera;
class Device;
class Geometry;
class Object;
class Shader;

using thread_mutex = std::mutex;
using thread_scoped_lock = std::unique_lock<std::mutex>;

enum BVHType { BVH_TYPE_DYNAMIC = 0, BVH_TYPE_STATIC = 1 };

struct SceneParams {
    BVHType bvh_type = BVH_TYPE_DYNAMIC;
};

// Owns the camera, the shaders, the geometry and the objects. Hosts write the camera
// under `mutex`; the session copies it under the same lock at every reset.
class Scene : public NodeOwner {
public:
    explicit Scene(const SceneParams& sceneParams, Device* sceneDevice = nullptr);
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    template <typename T>
    T* create_node() {
        T* node = new T();
        node->set_owner(this);
        if constexpr (std::is_base_of_v<Geometry, T>)
            geometry.push_back(node);
        else if constexpr (std::is_base_of_v<Object, T>)
            objects.push_back(node);
        else if constexpr (std::is_base_of_v<Shader, T>)
            shaders.push_back(node);
        else
            static_assert(std::is_base_of_v<Geometry, T>, "the scene creates meshes, objects and shaders");
        tag_contents_modified();
        return node;
    }

    void delete_node(Object* node);
    void delete_node(Geometry* node);
    void delete_node(Shader* node);

    // Removes objects, geometry and shaders and makes fresh default shaders; the camera stays.
    void reset();

    // Counts changes of geometry, objects and shading (not of the camera).
    std::uint64_t contents_version() const { return m_contentsVersion.load(); }
    void tag_contents_modified() { ++m_contentsVersion; }

    SceneParams params;
    Device* device;
    Camera* camera;
    Shader* default_surface = nullptr;
    Shader* default_background = nullptr;
    std::vector<Object*> objects;
    std::vector<Geometry*> geometry;
    std::vector<Shader*> shaders;
    thread_mutex mutex;

private:
    void create_default_shaders();

    std::atomic<std::uint64_t> m_contentsVersion{0};
};

} // namespace ccl
