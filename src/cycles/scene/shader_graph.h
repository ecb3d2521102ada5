#pragma once

#include "cycles/graph/node.h"

#include <memory>
#include <utility>
#include <vector>

namespace ccl {

class OutputNode;
class ShaderNode;
class ShaderOutput;

class ShaderInput {
public:
    ShaderInput(const SocketType& socket, ShaderNode* parentNode)
        : socket_type(socket)
        , parent(parentNode) {}
    ustring name() const { return socket_type.ui_name; }

    const SocketType& socket_type;
    ShaderNode* parent;
    ShaderOutput* link = nullptr;
};

class ShaderOutput {
public:
    ShaderOutput(const SocketType& socket, ShaderNode* parentNode)
        : socket_type(socket)
        , parent(parentNode) {}
    ustring name() const { return socket_type.ui_name; }

    const SocketType& socket_type;
    ShaderNode* parent;
    std::vector<ShaderInput*> links;
};

// A node of a shader graph; inputs and outputs are found by their UI names.
class ShaderNode : public Node {
public:
    explicit ShaderNode(const NodeType* nodeType);

    ShaderInput* input(const char* uiName);
    ShaderOutput* output(const char* uiName);
    const ShaderInput* input(const char* uiName) const;

    std::vector<std::unique_ptr<ShaderInput>> inputs;
    std::vector<std::unique_ptr<ShaderOutput>> outputs;
};

// Owns its nodes; made with its own output node.
class ShaderGraph {
public:
    ShaderGraph();
    ~ShaderGraph();
    ShaderGraph(const ShaderGraph&) = delete;
    ShaderGraph& operator=(const ShaderGraph&) = delete;

    OutputNode* output();

    // Creates a node and adds it to the graph.
    template <typename T, typename... Args>
    T* create_node(Args&&... args) {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = node.get();
        nodes.push_back(std::move(node));
        return raw;
    }

    // Links an output to an input, replacing the input's previous link.
    void connect(ShaderOutput* from, ShaderInput* to);

    std::vector<std::unique_ptr<ShaderNode>> nodes;
};

} // namespace ccl
