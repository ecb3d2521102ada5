/*
 * Holds a geometry's per-element data in typed arrays and collects it in a set tied to that
 * geometry. A caller adds or finds an attribute by its standard, then reads or writes the values
 * through the typed pointer. That pointer is null when the attribute holds no values of the type,
 * so test it before use.
 */
#pragma once

#include "cycles/util/colorspace.h"
#include "cycles/util/types.h"

#include <cstddef>
#include <list>
#include <vector>

namespace ccl {

class Geometry;

enum AttributeStandard {
    ATTR_STD_NONE = 0,
    ATTR_STD_VERTEX_NORMAL,
    ATTR_STD_FACE_NORMAL,
    ATTR_STD_UV,
    ATTR_STD_GENERATED,
};

enum AttributeElement { ATTR_ELEMENT_NONE, ATTR_ELEMENT_VERTEX, ATTR_ELEMENT_FACE, ATTR_ELEMENT_CORNER };

// Per-element data of a geometry. UVs are corner data: three float2 per triangle,
// in triangle order.
class Attribute {
public:
    Attribute(ustring attributeName, AttributeStandard standard, AttributeElement attributeElement,
              std::size_t elementCount);

    float2* data_float2() { return m_float2.empty() ? nullptr : m_float2.data(); }
    const float2* data_float2() const { return m_float2.empty() ? nullptr : m_float2.data(); }
    float3* data_float3() { return m_float3.empty() ? nullptr : m_float3.data(); }
    const float3* data_float3() const { return m_float3.empty() ? nullptr : m_float3.data(); }
    std::size_t element_count() const { return m_count; }

    ustring name;
    AttributeStandard std;
    AttributeElement element;

private:
    std::size_t m_count;
    std::vector<float2> m_float2;
    std::vector<float3> m_float3;
};

class AttributeSet {
public:
    explicit AttributeSet(Geometry* owner)
        : geometry(owner) {}

    // Sized to the elements the geometry holds now.
    Attribute* add(AttributeStandard standard, ustring attributeName = ustring());
    Attribute* find(AttributeStandard standard);
    const Attribute* find(AttributeStandard standard) const;
    void clear() { attributes.clear(); }

    Geometry* geometry;
    // A list keeps its elements in place as more are added, so a pointer to an attribute stays
    // good until clear.
    std::list<Attribute> attributes;
};

} // namespace ccl
