/*
 * Declares the nodes a shader graph is built from, and the enums for their choice sockets. Each
 * class adds just a static socket description and a constructor and has no data members of its
 * own, so values live in the sockets and links in the objects ShaderNode makes. ShaderGraph
 * creates its OutputNode itself; other nodes are added through create_node.
 */
#pragma once

#include "cycles/scene/shader_graph.h"

namespace ccl {

class OutputNode : public ShaderNode {
public:
    static const NodeType* get_node_type();
    OutputNode();
};

class BackgroundNode : public ShaderNode {
public:
    static const NodeType* get_node_type();
    BackgroundNode();
};

class EmissionNode : public ShaderNode {
public:
    static const NodeType* get_node_type();
    EmissionNode();
};

class TextureCoordinateNode : public ShaderNode {
public:
    static const NodeType* get_node_type();
    TextureCoordinateNode();
};

enum NodeMappingType {
    NODE_MAPPING_TYPE_POINT = 0,
    NODE_MAPPING_TYPE_TEXTURE,
    NODE_MAPPING_TYPE_VECTOR,
    NODE_MAPPING_TYPE_NORMAL
};

class MappingNode : public ShaderNode {
public:
    static const NodeType* get_node_type();
    MappingNode();
};

// The socket stores these as int; a new value also needs a name in
// ImageTextureNode::get_node_type.
enum InterpolationType {
    INTERPOLATION_CLOSEST = 0,
    INTERPOLATION_LINEAR,
    INTERPOLATION_CUBIC,
    INTERPOLATION_SMART
};
enum ExtensionType { EXTENSION_REPEAT = 0, EXTENSION_EXTEND, EXTENSION_CLIP, EXTENSION_MIRROR };

class ImageTextureNode : public ShaderNode {
public:
    static const NodeType* get_node_type();
    ImageTextureNode();
};

enum ClosureType {
    CLOSURE_BSDF_SHARP_GLASS_ID = 0,
    CLOSURE_BSDF_MICROFACET_BECKMANN_GLASS_ID,
    CLOSURE_BSDF_MICROFACET_GGX_GLASS_ID,
    CLOSURE_BSDF_MICROFACET_MULTI_GGX_GLASS_ID
};

// Dielectric: the tracer treats it as a perfectly smooth surface (roughness is not modelled).
class GlassBsdfNode : public ShaderNode {
public:
    static const NodeType* get_node_type();
    GlassBsdfNode();
};

} // namespace ccl
