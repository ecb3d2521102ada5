#pragma once

#include "cycles/scene/geometry.h"

namespace ccl {

enum SubdivisionType { SUBDIVISION_NONE = 0, SUBDIVISION_LINEAR = 1, SUBDIVISION_CATMULL_CLARK = 2 };

// Triangle mesh. The tracer shades every triangle flat with the normal of its winding,
// cross(v1 - v0, v2 - v0), and treats both sides alike.
class Mesh : public Geometry {
public:
    static const NodeType* get_node_type();

    Mesh();

    // Reserves room, keeping what is already set.
    void reserve_mesh(int numVerts, int numTriangles);
    void add_triangle(int v0, int v1, int v2, int shader, bool smooth);
    std::size_t num_triangles() const { return get_triangles().size() / 3; }

    const array<float3>& get_verts() const { return value<array<float3>>("verts"); }
    const array<int>& get_triangles() const { return value<array<int>>("triangles"); }
    const array<int>& get_shader() const { return value<array<int>>("shader"); }
    int get_subdivision_type() const { return value<int>("subdivision_type"); }

    std::size_t element_count(AttributeElement element) const override;
};

} // namespace ccl
