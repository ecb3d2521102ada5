#pragma once

#include "cycles/graph/node_enum.h"
#include "cycles/util/array.h"
#include "cycles/util/colorspace.h"
#include "cycles/util/transform.h"

#include <deque>
#include <variant>

namespace ccl {

class Node;

using SocketValue = std::variant<bool, int, float, float2, float3, Transform, ustring, Node*, array<float3>,
                                 array<int>, array<Node*>>;

struct SocketType {
    enum Type {
        UNDEFINED,
        BOOLEAN,
        FLOAT,
        INT,
        COLOR,
        VECTOR,
        POINT,
        NORMAL,
        POINT2,
        CLOSURE,
        STRING,
        ENUM,
        TRANSFORM,
        NODE,
        INT_ARRAY,
        POINT_ARRAY,
        NODE_ARRAY,
    };
    enum Flags {
        NONE = 0,
        LINKABLE = 1 << 0,
    };

    ustring name;
    Type type = UNDEFINED;
    ustring ui_name;
    int flags = NONE;
    const NodeEnum* enum_values = nullptr;
    SocketValue default_value;
    int index = 0;

    bool is_float3() const { return type == COLOR || type == VECTOR || type == POINT || type == NORMAL; }
};

// The sockets of one kind of node. Inputs are found by their name ("fov", "color", "IOR"),
// shader graph links by the UI name ("Color", "Surface").
class NodeType {
public:
    enum Kind { NONE, SHADER };

    explicit NodeType(const char* name, Kind kind = NONE)
        : name(name)
        , kind(kind) {}

    const SocketType* find_input(ustring inputName) const;
    const SocketType* find_output(ustring outputName) const;

    SocketType& add_input(const char* socketName, const char* uiName, SocketType::Type socketType,
                          SocketValue defaultValue, int socketFlags = SocketType::NONE,
                          const NodeEnum* enumValues = nullptr);
    SocketType& add_output(const char* socketName, const char* uiName, SocketType::Type socketType);

    ustring name;
    Kind kind;
    // Deques keep socket addresses stable while a type is being described.
    std::deque<SocketType> inputs;
    std::deque<SocketType> outputs;
};

} // namespace ccl
