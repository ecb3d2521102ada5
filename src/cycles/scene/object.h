#pragma once

#include "cycles/graph/node.h"

namespace ccl {

class Geometry;
class Scene;

// An instance of a geometry placed in the world by "tfm".
class Object : public Node {
public:
    static const NodeType* get_node_type();

    Object();

    Geometry* get_geometry() const;
    void set_geometry(Geometry* geometry);
    Transform get_tfm() const { return value<Transform>("tfm"); }
    void set_tfm(const Transform& tfm) { set(*type->find_input(ustring("tfm")), tfm); }

    void tag_update(Scene* scene);
};

} // namespace ccl
