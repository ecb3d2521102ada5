/*
 * Builds shader graphs: a node turns its type's socket descriptions into input and output objects,
 * and connect joins them. Each link is stored at both ends, so change it through connect to keep
 * the two in step.
 */
#include "cycles/scene/shader_graph.h"

#include "cycles/scene/shader_nodes.h"

#include <QDebug>

#include <algorithm>

namespace ccl {

ShaderNode::ShaderNode(const NodeType* nodeType)
    : Node(nodeType) {
    // Inputs without the LINKABLE flag get no ShaderInput, so looking them up by name gives null.
    for (const SocketType& socket : type->inputs)
        if (socket.flags & SocketType::LINKABLE)
            inputs.push_back(std::make_unique<ShaderInput>(socket, this));
    for (const SocketType& socket : type->outputs)
        outputs.push_back(std::make_unique<ShaderOutput>(socket, this));
}

ShaderInput* ShaderNode::input(const char* uiName) {
    const ustring wanted(uiName);
    for (auto& in : inputs)
        if (in->name() == wanted)
            return in.get();
    return nullptr;
}

const ShaderInput* ShaderNode::input(const char* uiName) const {
    return const_cast<ShaderNode*>(this)->input(uiName);
}

ShaderOutput* ShaderNode::output(const char* uiName) {
    const ustring wanted(uiName);
    for (auto& out : outputs)
        if (out->name() == wanted)
            return out.get();
    return nullptr;
}

// Must stay the first node, because output casts nodes.front() without a check.
ShaderGraph::ShaderGraph() { create_node<OutputNode>(); }

ShaderGraph::~ShaderGraph() = default;

OutputNode* ShaderGraph::output() { return static_cast<OutputNode*>(nodes.front().get()); }

void ShaderGraph::connect(ShaderOutput* from, ShaderInput* to) {
    if (!from || !to) {
        qWarning() << "Cycles: shader graph link with a missing socket ignored";
        return;
    }
    // Drops the input from its old output's list, which would otherwise still name it.
    if (to->link) {
        auto& links = to->link->links;
        links.erase(std::remove(links.begin(), links.end(), to), links.end());
    }
    to->link = from;
    from->links.push_back(to);
}

} // namespace ccl
