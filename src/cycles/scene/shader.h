#pragma once

#include "cycles/graph/node.h"

#include <memory>

namespace ccl {

class Scene;
class ShaderGraph;

// A material: the shader graph that the tracer compiles at the next reset after a change.
class Shader : public Node {
public:
    static const NodeType* get_node_type();

    Shader();
    ~Shader() override;

    void set_graph(std::unique_ptr<ShaderGraph> newGraph);
    void tag_update(Scene* scene);

    std::unique_ptr<ShaderGraph> graph;
};

} // namespace ccl
