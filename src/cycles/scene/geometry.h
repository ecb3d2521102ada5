#pragma once

#include "cycles/graph/node.h"
#include "cycles/scene/attribute.h"

namespace ccl {

class Scene;

// Base of the scene's geometry; "used_shaders" is indexed by the per-primitive shader numbers.
class Geometry : public Node {
public:
    ~Geometry() override = default;

    const array<Node*>& get_used_shaders() const { return value<array<Node*>>("used_shaders"); }
    void set_used_shaders(array<Node*>& shaders) { set(*type->find_input(ustring("used_shaders")), shaders); }

    virtual std::size_t element_count(AttributeElement element) const = 0;
    void tag_update(Scene* scene, bool rebuild);

    AttributeSet attributes;

protected:
    explicit Geometry(const NodeType* nodeType);
    static void add_geometry_sockets(NodeType& nodeType);
};

} // namespace ccl
