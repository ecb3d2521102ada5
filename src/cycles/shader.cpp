/*
 * Holds a material's graph and tags the shader when it changes, so that the next reset rebuilds
 * the traced scene.
 */
#include "cycles/scene/shader.h"

#include "cycles/scene/scene.h"
#include "cycles/scene/shader_graph.h"

namespace ccl {

const NodeType* Shader::get_node_type() {
    static const NodeType* nodeType = new NodeType("shader");
    return nodeType;
}

Shader::Shader()
    : Node(get_node_type()) {}

Shader::~Shader() = default;

void Shader::set_graph(std::unique_ptr<ShaderGraph> newGraph) {
    graph = std::move(newGraph);
    tag_modified();
}

void Shader::tag_update(Scene* scene) {
    // Without a scene, the node's own flag still records the change.
    tag_modified();
    if (scene)
        scene->tag_contents_modified();
}

} // namespace ccl
