/*
 * Describes the sockets that meshes share and fills or measures a mesh's arrays through them. The
 * node type is built once, on first use, and the base Node constructor then gives a new mesh the
 * defaults listed there. Vertex, index and shader arrays live in socket values, so the methods
 * here look them up by socket name.
 */
#include "cycles/scene/mesh.h"

#include "cycles/scene/scene.h"

namespace ccl {

Geometry::Geometry(const NodeType* nodeType)
    : Node(nodeType)
    , attributes(this) {}

void Geometry::add_geometry_sockets(NodeType& nodeType) {
    nodeType.add_input("used_shaders", "Shaders", SocketType::NODE_ARRAY, array<Node*>());
}

void Geometry::tag_update(Scene* scene, bool) {
    tag_modified();
    if (scene)
        scene->tag_contents_modified();
}

const NodeType* Mesh::get_node_type() {
    static const NodeType* nodeType = [] {
        // Static because the socket keeps a pointer to this table for as long as the type is used.
        static NodeEnum subdivisionTypes;
        subdivisionTypes.insert("none", SUBDIVISION_NONE);
        subdivisionTypes.insert("linear", SUBDIVISION_LINEAR);
        subdivisionTypes.insert("catmull_clark", SUBDIVISION_CATMULL_CLARK);
        auto* t = new NodeType("mesh");
        // The shared sockets go in first, so "used_shaders" has index 0 and "verts" index 1.
        add_geometry_sockets(*t);
        t->add_input("verts", "Vertices", SocketType::POINT_ARRAY, array<float3>());
        t->add_input("triangles", "Triangles", SocketType::INT_ARRAY, array<int>());
        t->add_input("shader", "Shader", SocketType::INT_ARRAY, array<int>());
        t->add_input("subdivision_type", "Subdivision Type", SocketType::ENUM, int(SUBDIVISION_NONE),
                     SocketType::NONE, &subdivisionTypes);
        return t;
    }();
    return nodeType;
}

Mesh::Mesh()
    : Geometry(get_node_type()) {}

void Mesh::reserve_mesh(int numVerts, int numTriangles) {
    value<array<float3>>("verts").reserve(static_cast<std::size_t>(std::max(numVerts, 0)));
    // Negative counts reserve nothing. Ten triangles reserve 30 indices here and 10 shader entries
    // below, matching what add_triangle appends; widening before the multiplication avoids int
    // overflow.
    value<array<int>>("triangles").reserve(static_cast<std::size_t>(std::max(numTriangles, 0)) * 3);
    value<array<int>>("shader").reserve(static_cast<std::size_t>(std::max(numTriangles, 0)));
}

void Mesh::add_triangle(int v0, int v1, int v2, int shader, bool) {
    auto& triangles = value<array<int>>("triangles");
    triangles.push_back_reserved(v0);
    triangles.push_back_reserved(v1);
    triangles.push_back_reserved(v2);
    value<array<int>>("shader").push_back_reserved(shader);
    mark_modified(*type->find_input(ustring("triangles")));
}

// Two triangles sharing an edge give 4 for vertices, 2 for faces and 6 for corners, since corners
// are not shared.
std::size_t Mesh::element_count(AttributeElement element) const {
    switch (element) {
    case ATTR_ELEMENT_VERTEX: return get_verts().size();
    case ATTR_ELEMENT_FACE: return num_triangles();
    case ATTR_ELEMENT_CORNER: return num_triangles() * 3;
    case ATTR_ELEMENT_NONE: break;
    }
    return 0;
}

} // namespace ccl
