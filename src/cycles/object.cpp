/*
 * Keeps an object's geometry link and transform as sockets of a node type built on first use, and
 * passes changes on to the scene.
 */
#include "cycles/scene/object.h"

#include "cycles/scene/geometry.h"
#include "cycles/scene/scene.h"

namespace ccl {

const NodeType* Object::get_node_type() {
    static const NodeType* nodeType = [] {
        auto* t = new NodeType("object");
        // The cast makes the default hold the Node* alternative, which get_geometry reads.
        t->add_input("geometry", "Geometry", SocketType::NODE, static_cast<Node*>(nullptr));
        t->add_input("tfm", "Transform", SocketType::TRANSFORM, transform_identity());
        return t;
    }();
    return nodeType;
}

Object::Object()
    : Node(get_node_type()) {}

// Gives null both for an unset socket and for a node that is not a Geometry.
Geometry* Object::get_geometry() const { return dynamic_cast<Geometry*>(value<Node*>("geometry")); }

void Object::set_geometry(Geometry* geometry) {
    set(*type->find_input(ustring("geometry")), static_cast<Node*>(geometry));
}

void Object::tag_update(Scene* scene) {
    tag_modified();
    if (scene)
        scene->tag_contents_modified();
}

} // namespace ccl
