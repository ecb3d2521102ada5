/*
 * Describes the sockets of the shader nodes. Each get_node_type builds its description on the
 * first call, in a static initialiser that runs once even when threads race, and returns that same
 * object from then on; the constructors pass it to ShaderNode, which makes inputs and outputs from
 * it. The descriptions are never deleted and must not gain sockets once nodes exist, because
 * ShaderInput and ShaderOutput keep references to the socket entries.
 */
#include "cycles/scene/shader_nodes.h"

namespace ccl {

namespace {
// Marks an input that can take a link; without it ShaderNode makes no ShaderInput and the value
// comes from the socket alone.
constexpr int Linkable = SocketType::LINKABLE;
}

const NodeType* OutputNode::get_node_type() {
    static const NodeType* nodeType = [] {
        auto* t = new NodeType("output", NodeType::SHADER);
        // The first string is the socket's own name, the second the UI name that ShaderNode::input
        // compares, so input("Surface") finds this one.
        t->add_input("surface", "Surface", SocketType::CLOSURE, 0.0f, Linkable);
        t->add_input("volume", "Volume", SocketType::CLOSURE, 0.0f, Linkable);
        t->add_input("displacement", "Displacement", SocketType::VECTOR, float3{}, Linkable);
        return t;
    }();
    return nodeType;
}
// get_node_type is static, so it can be called before the base class is constructed.
OutputNode::OutputNode()
    : ShaderNode(get_node_type()) {}

const NodeType* BackgroundNode::get_node_type() {
    static const NodeType* nodeType = [] {
        auto* t = new NodeType("background_shader", NodeType::SHADER);
        t->add_input("color", "Color", SocketType::COLOR, make_float3(0.8f), Linkable);
        t->add_input("strength", "Strength", SocketType::FLOAT, 1.0f, Linkable);
        t->add_output("background", "Background", SocketType::CLOSURE);
        return t;
    }();
    return nodeType;
}
BackgroundNode::BackgroundNode()
    : ShaderNode(get_node_type()) {}

const NodeType* EmissionNode::get_node_type() {
    static const NodeType* nodeType = [] {
        auto* t = new NodeType("emission", NodeType::SHADER);
        t->add_input("color", "Color", SocketType::COLOR, make_float3(0.8f), Linkable);
        // Ten times the default strength of BackgroundNode, so set it explicitly where the two
        // should match.
        t->add_input("strength", "Strength", SocketType::FLOAT, 10.0f, Linkable);
        t->add_output("emission", "Emission", SocketType::CLOSURE);
        return t;
    }();
    return nodeType;
}
EmissionNode::EmissionNode()
    : ShaderNode(get_node_type()) {}

const NodeType* TextureCoordinateNode::get_node_type() {
    static const NodeType* nodeType = [] {
        auto* t = new NodeType("texture_coordinate", NodeType::SHADER);
        // This node has outputs alone, so input returns null for it whatever the name.
        t->add_output("generated", "Generated", SocketType::POINT);
        t->add_output("normal", "Normal", SocketType::NORMAL);
        t->add_output("UV", "UV", SocketType::POINT);
        t->add_output("object", "Object", SocketType::POINT);
        t->add_output("camera", "Camera", SocketType::POINT);
        t->add_output("window", "Window", SocketType::POINT);
        t->add_output("reflection", "Reflection", SocketType::NORMAL);
        return t;
    }();
    return nodeType;
}
TextureCoordinateNode::TextureCoordinateNode()
    : ShaderNode(get_node_type()) {}

const NodeType* MappingNode::get_node_type() {
    static const NodeType* nodeType = [] {
        // The socket is given this table's address, so the table is static and lives as long as
        // the description.
        static NodeEnum mappingTypes;
        mappingTypes.insert("point", NODE_MAPPING_TYPE_POINT);
        mappingTypes.insert("texture", NODE_MAPPING_TYPE_TEXTURE);
        mappingTypes.insert("vector", NODE_MAPPING_TYPE_VECTOR);
        mappingTypes.insert("normal", NODE_MAPPING_TYPE_NORMAL);
        auto* t = new NodeType("mapping", NodeType::SHADER);
        // Not linkable, so input("Type") returns null; the choice is set as a socket value on the
        // node.
        t->add_input("mapping_type", "Type", SocketType::ENUM, int(NODE_MAPPING_TYPE_POINT), SocketType::NONE,
                     &mappingTypes);
        // Vector names both an input and an output; the two lookups search separate lists, so they
        // don't clash.
        t->add_input("vector", "Vector", SocketType::POINT, float3{}, Linkable);
        t->add_input("location", "Location", SocketType::POINT, float3{}, Linkable);
        t->add_input("rotation", "Rotation", SocketType::VECTOR, float3{}, Linkable);
        // One rather than zero: with location and rotation at zero, the defaults describe a
        // mapping that changes nothing.
        t->add_input("scale", "Scale", SocketType::VECTOR, make_float3(1.0f), Linkable);
        t->add_output("vector", "Vector", SocketType::POINT);
        return t;
    }();
    return nodeType;
}
MappingNode::MappingNode()
    : ShaderNode(get_node_type()) {}

const NodeType* ImageTextureNode::get_node_type() {
    static const NodeType* nodeType = [] {
        static NodeEnum interpolations;
        interpolations.insert("closest", INTERPOLATION_CLOSEST);
        interpolations.insert("linear", INTERPOLATION_LINEAR);
        interpolations.insert("cubic", INTERPOLATION_CUBIC);
        interpolations.insert("smart", INTERPOLATION_SMART);
        static NodeEnum extensions;
        // The registered name is periodic although the enumerator says repeat.
        extensions.insert("periodic", EXTENSION_REPEAT);
        extensions.insert("extend", EXTENSION_EXTEND);
        extensions.insert("clip", EXTENSION_CLIP);
        extensions.insert("mirror", EXTENSION_MIRROR);
        auto* t = new NodeType("image_texture", NodeType::SHADER);
        // File name, colour space, interpolation and extension can't be linked: they are fixed
        // values of the node, which leaves Vector as the one input to connect.
        t->add_input("filename", "Filename", SocketType::STRING, ustring());
        t->add_input("colorspace", "Colorspace", SocketType::STRING, u_colorspace_raw);
        t->add_input("interpolation", "Interpolation", SocketType::ENUM, int(INTERPOLATION_LINEAR),
                     SocketType::NONE, &interpolations);
        t->add_input("extension", "Extension", SocketType::ENUM, int(EXTENSION_REPEAT), SocketType::NONE,
                     &extensions);
        t->add_input("vector", "Vector", SocketType::POINT, float3{}, Linkable);
        t->add_output("color", "Color", SocketType::COLOR);
        t->add_output("alpha", "Alpha", SocketType::FLOAT);
        return t;
    }();
    return nodeType;
}
ImageTextureNode::ImageTextureNode()
    : ShaderNode(get_node_type()) {}

const NodeType* GlassBsdfNode::get_node_type() {
    static const NodeType* nodeType = [] {
        static NodeEnum distributions;
        distributions.insert("sharp", CLOSURE_BSDF_SHARP_GLASS_ID);
        distributions.insert("beckmann", CLOSURE_BSDF_MICROFACET_BECKMANN_GLASS_ID);
        distributions.insert("ggx", CLOSURE_BSDF_MICROFACET_GGX_GLASS_ID);
        distributions.insert("multi_ggx", CLOSURE_BSDF_MICROFACET_MULTI_GGX_GLASS_ID);
        auto* t = new NodeType("glass_bsdf", NodeType::SHADER);
        // A glass node starts as ggx, the third of the four names, unless another is set.
        t->add_input("distribution", "Distribution", SocketType::ENUM,
                     int(CLOSURE_BSDF_MICROFACET_GGX_GLASS_ID), SocketType::NONE, &distributions);
        t->add_input("color", "Color", SocketType::COLOR, make_float3(0.8f), Linkable);
        t->add_input("roughness", "Roughness", SocketType::FLOAT, 0.0f, Linkable);
        // Both names are in capitals here, unlike the sockets around it.
        t->add_input("IOR", "IOR", SocketType::FLOAT, 1.45f, Linkable);
        t->add_input("normal", "Normal", SocketType::NORMAL, float3{}, Linkable);
        t->add_output("BSDF", "BSDF", SocketType::CLOSURE);
        return t;
    }();
    return nodeType;
}
GlassBsdfNode::GlassBsdfNode()
    : ShaderNode(get_node_type()) {}

} // namespace ccl
