#pragma once

namespace ccl {
class Scene;
}

// Fills an empty path-tracer scene; handed to the renderer by unique pointer.
class SceneFactory {
public:
    virtual void populateScene(ccl::Scene* scene) = 0;
    virtual ~SceneFactory() = default;
};
