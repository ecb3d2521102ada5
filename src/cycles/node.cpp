/*
 * Stores node values in a vector that runs parallel to the inputs of the node's type: a socket's
 * index selects its slot. A setter compares the value with the socket's declared type, converts it
 * where allowed, stores it and sets the socket's bit in m_modified; a mismatch logs a warning and
 * changes nothing. Getters read the slot back as a fixed C++ type. A type's inputs must therefore
 * be complete before nodes of that type are constructed.
 */
#include "cycles/graph/node.h"

#include <QDebug>

#include <stdexcept>
#include <string>

namespace ccl {

// Returns null for an unknown name; the comparison uses the socket name, not the UI name.
const SocketType* NodeType::find_input(ustring inputName) const {
    for (const SocketType& socket : inputs)
        if (socket.name == inputName)
            return &socket;
    return nullptr;
}

const SocketType* NodeType::find_output(ustring outputName) const {
    for (const SocketType& socket : outputs)
        if (socket.name == outputName)
            return &socket;
    return nullptr;
}

// The default must hold the variant alternative that the getters read for this socket type, for
// example an int for ENUM, because std::get throws std::bad_variant_access on another one.
SocketType& NodeType::add_input(const char* socketName, const char* uiName, SocketType::Type socketType,
                                SocketValue defaultValue, int socketFlags, const NodeEnum* enumValues) {
    SocketType& socket = inputs.emplace_back();
    socket.name = ustring(socketName);
    socket.ui_name = ustring(uiName);
    socket.type = socketType;
    socket.flags = socketFlags;
    socket.enum_values = enumValues;
    socket.default_value = std::move(defaultValue);
    // The new socket is already in the deque, so its position is the size minus one: the first
    // input gets index 0.
    socket.index = static_cast<int>(inputs.size()) - 1;
    return socket;
}

SocketType& NodeType::add_output(const char* socketName, const char* uiName, SocketType::Type socketType) {
    SocketType& socket = outputs.emplace_back();
    socket.name = ustring(socketName);
    socket.ui_name = ustring(uiName);
    socket.type = socketType;
    socket.index = static_cast<int>(outputs.size()) - 1;
    return socket;
}

Node::Node(const NodeType* nodeType, ustring nodeName)
    : name(nodeName)
    , type(nodeType) {
    // Defaults are copied in input order, which is what makes a socket's index valid as an index
    // into m_values.
    m_values.reserve(type->inputs.size());
    for (const SocketType& socket : type->inputs)
        m_values.push_back(socket.default_value);
}

// Comparing addresses as well as the range rejects a socket of another type, or an output, that
// happens to have a valid index. A copy of a SocketType is rejected too, so callers must pass the
// object held by the type.
std::size_t Node::checked(const SocketType& input) const {
    const auto index = static_cast<std::size_t>(input.index);
    if (index >= m_values.size() || &type->inputs[index] != &input)
        throw std::invalid_argument("socket '" + input.name.string() + "' is not a socket of node type '" +
                                    type->name.string() + "'");
    return index;
}

// One bit per socket: index 3 sets the value 8. Indices wrap at 64, so sockets 0 and 64 share a
// bit.
void Node::mark_modified(const SocketType& input) { m_modified |= std::uint64_t(1) << (input.index % 64); }

bool Node::socket_is_modified(const SocketType& input) const {
    return (m_modified >> (checked(input) % 64)) & 1u;
}

template <typename T>
void Node::store(const SocketType& input, T newValue) {
    // Assignment can switch the variant to another alternative, so callers check input.type first;
    // otherwise a later getter would throw. The slot is checked before the modified bit is set.
    m_values[checked(input)] = std::move(newValue);
    mark_modified(input);
}

namespace {
void warnMismatch(const SocketType& input, const char* given) {
    qWarning() << "Cycles: socket" << input.name.c_str() << "does not take a" << given;
}
} // namespace

// The value is converted to the alternative of the socket: true becomes 1 in an INT or ENUM socket
// and 1.0f in a FLOAT one.
void Node::set(const SocketType& input, bool v) {
    switch (input.type) {
    case SocketType::BOOLEAN: store(input, v); break;
    case SocketType::INT:
    case SocketType::ENUM: store(input, int(v)); break;
    case SocketType::FLOAT: store(input, float(v)); break;
    default: warnMismatch(input, "bool");
    }
}

void Node::set(const SocketType& input, int v) {
    switch (input.type) {
    case SocketType::INT:
    case SocketType::ENUM: store(input, v); break;
    case SocketType::FLOAT: store(input, float(v)); break;
    case SocketType::BOOLEAN: store(input, v != 0); break;
    default: warnMismatch(input, "int");
    }
}

// Unlike integers, floats are not converted: an INT socket refuses 2.5f and keeps its old value.
void Node::set(const SocketType& input, float v) {
    if (input.type == SocketType::FLOAT)
        store(input, v);
    else
        warnMismatch(input, "float");
}

void Node::set(const SocketType& input, float2 v) {
    if (input.type == SocketType::POINT2)
        store(input, v);
    else
        warnMismatch(input, "float2");
}

void Node::set(const SocketType& input, float3 v) {
    if (input.is_float3())
        store(input, v);
    else
        warnMismatch(input, "float3");
}

void Node::set(const SocketType& input, const Transform& v) {
    if (input.type == SocketType::TRANSFORM)
        store(input, v);
    else
        warnMismatch(input, "transform");
}

void Node::set(const SocketType& input, ustring v) {
    if (input.type == SocketType::STRING) {
        store(input, v);
    } else if (input.type == SocketType::ENUM && input.enum_values) {
        // The name is resolved to its integer here, so an ENUM socket is read with get_int, not
        // get_string. An unknown name leaves the value and the modified bit as they were.
        if (const int* enumValue = input.enum_values->find(v))
            store(input, *enumValue);
        else
            qWarning() << "Cycles: socket" << input.name.c_str() << "has no value" << v.c_str();
    } else {
        warnMismatch(input, "string");
    }
}

// Without this overload a string literal would select the bool version, as a pointer converts to
// bool by a standard conversion, which ranks ahead of one through a class constructor.
void Node::set(const SocketType& input, const char* v) { set(input, ustring(v)); }

void Node::set(const SocketType& input, Node* v) {
    if (input.type == SocketType::NODE)
        store(input, v);
    else
        warnMismatch(input, "node");
}

// The type is tested before the data is taken, so on a mismatch the caller's array keeps its
// contents. The same holds for the other array setters.
void Node::set(const SocketType& input, array<float3>& v) {
    if (input.type != SocketType::POINT_ARRAY)
        return warnMismatch(input, "float3 array");
    value<array<float3>>(input).steal_data(v);
    mark_modified(input);
}

void Node::set(const SocketType& input, array<int>& v) {
    if (input.type != SocketType::INT_ARRAY)
        return warnMismatch(input, "int array");
    value<array<int>>(input).steal_data(v);
    mark_modified(input);
}

void Node::set(const SocketType& input, array<Node*>& v) {
    if (input.type != SocketType::NODE_ARRAY)
        return warnMismatch(input, "node array");
    value<array<Node*>>(input).steal_data(v);
    mark_modified(input);
}

bool Node::get_bool(const SocketType& input) const { return value<bool>(input); }
int Node::get_int(const SocketType& input) const { return value<int>(input); }
float Node::get_float(const SocketType& input) const { return value<float>(input); }
float2 Node::get_float2(const SocketType& input) const { return value<float2>(input); }
float3 Node::get_float3(const SocketType& input) const { return value<float3>(input); }
Transform Node::get_transform(const SocketType& input) const { return value<Transform>(input); }
ustring Node::get_string(const SocketType& input) const { return value<ustring>(input); }
Node* Node::get_node(const SocketType& input) const { return value<Node*>(input); }
// Array getters return a reference to the node's own storage, so the contents change with a later
// set of that socket and the reference ends with the node.
const array<float3>& Node::get_float3_array(const SocketType& input) const {
    return value<array<float3>>(input);
}
const array<int>& Node::get_int_array(const SocketType& input) const { return value<array<int>>(input); }
const array<Node*>& Node::get_node_array(const SocketType& input) const { return value<array<Node*>>(input); }

} // namespace ccl
