/*
 * Keeps a geometry's attributes in a list that is searched by standard. add() derives the element
 * kind from the standard, asks the geometry how many such elements it has, and creates storage of
 * that size. The caller gets a pointer to the entry and fills in the values.
 */
#include "cycles/scene/attribute.h"

#include "cycles/scene/geometry.h"

namespace ccl {

namespace {
AttributeElement elementOf(AttributeStandard standard) {
    switch (standard) {
    // Stored per corner, so faces that share a vertex can have different coordinates there.
    case ATTR_STD_UV: return ATTR_ELEMENT_CORNER;
    case ATTR_STD_FACE_NORMAL: return ATTR_ELEMENT_FACE;
    case ATTR_STD_VERTEX_NORMAL:
    case ATTR_STD_GENERATED: return ATTR_ELEMENT_VERTEX;
    case ATTR_STD_NONE: break;
    }
    return ATTR_ELEMENT_NONE;
}

const char* defaultName(AttributeStandard standard) {
    switch (standard) {
    case ATTR_STD_UV: return "uv";
    case ATTR_STD_FACE_NORMAL: return "Ng";
    case ATTR_STD_VERTEX_NORMAL: return "N";
    case ATTR_STD_GENERATED: return "generated";
    case ATTR_STD_NONE: break;
    }
    return "";
}
} // namespace

Attribute::Attribute(ustring attributeName, AttributeStandard standard, AttributeElement attributeElement,
                     std::size_t elementCount)
    : name(attributeName)
    , std(standard)
    , element(attributeElement)
    , m_count(elementCount) {
    // Only one of the two arrays is sized: UVs take two floats per element, everything else three.
    if (standard == ATTR_STD_UV)
        m_float2.resize(elementCount);
    else
        m_float3.resize(elementCount);
}

Attribute* AttributeSet::add(AttributeStandard standard, ustring attributeName) {
    // An attribute already present is returned as it is: the name passed in is ignored and the
    // storage is not resized.
    if (Attribute* existing = find(standard))
        return existing;
    const AttributeElement element = elementOf(standard);
    // A set with no geometry gets an attribute of 0 elements.
    const std::size_t count = geometry ? geometry->element_count(element) : 0;
    // An empty name falls back on the standard's own, such as "uv" for ATTR_STD_UV.
    return &attributes.emplace_back(attributeName.empty() ? ustring(defaultName(standard)) : attributeName,
                                    standard, element, count);
}

// Gives the first match in order of insertion, or null when there is none.
Attribute* AttributeSet::find(AttributeStandard standard) {
    for (Attribute& attribute : attributes)
        if (attribute.std == standard)
            return &attribute;
    return nullptr;
}

const Attribute* AttributeSet::find(AttributeStandard standard) const {
    for (const Attribute& attribute : attributes)
        if (attribute.std == standard)
            return &attribute;
    return nullptr;
}

} // namespace ccl
