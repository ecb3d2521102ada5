#pragma once

#include "cycles/graph/node_type.h"

#include <cstdint>
#include <vector>

namespace ccl {

// Base of anything that owns nodes (the scene).
class NodeOwner {
public:
    virtual ~NodeOwner() = default;
};

// A node of the scene: a named set of socket values described by its NodeType.
// Setting a socket stores the value and marks the socket modified.
class Node {
public:
    explicit Node(const NodeType* nodeType, ustring nodeName = ustring());
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    void set(const SocketType& input, bool value);
    void set(const SocketType& input, int value);
    void set(const SocketType& input, float value);
    void set(const SocketType& input, float2 value);
    void set(const SocketType& input, float3 value);
    void set(const SocketType& input, const Transform& value);
    void set(const SocketType& input, ustring value);
    void set(const SocketType& input, const char* value);
    void set(const SocketType& input, Node* value);
    // Array sockets take the array over, leaving the argument empty.
    void set(const SocketType& input, array<float3>& value);
    void set(const SocketType& input, array<int>& value);
    void set(const SocketType& input, array<Node*>& value);

    bool get_bool(const SocketType& input) const;
    int get_int(const SocketType& input) const;
    float get_float(const SocketType& input) const;
    float2 get_float2(const SocketType& input) const;
    float3 get_float3(const SocketType& input) const;
    Transform get_transform(const SocketType& input) const;
    ustring get_string(const SocketType& input) const;
    Node* get_node(const SocketType& input) const;
    const array<float3>& get_float3_array(const SocketType& input) const;
    const array<int>& get_int_array(const SocketType& input) const;
    const array<Node*>& get_node_array(const SocketType& input) const;

    bool is_modified() const { return m_modified != 0; }
    bool socket_is_modified(const SocketType& input) const;
    void tag_modified() { m_modified = ~std::uint64_t(0); }
    void clear_modified() { m_modified = 0; }

    const NodeOwner* get_owner() const { return m_owner; }
    void set_owner(const NodeOwner* owner) { m_owner = owner; }

    ustring name;
    const NodeType* type;

protected:
    // Typed access for the node classes' own members; the socket must be of this node's type.
    template <typename T>
    T& value(const SocketType& input) {
        return std::get<T>(m_values[checked(input)]);
    }
    template <typename T>
    const T& value(const SocketType& input) const {
        return std::get<T>(m_values[checked(input)]);
    }
    template <typename T>
    T& value(const char* inputName) {
        return value<T>(*type->find_input(ustring(inputName)));
    }
    template <typename T>
    const T& value(const char* inputName) const {
        return value<T>(*type->find_input(ustring(inputName)));
    }
    void mark_modified(const SocketType& input);

private:
    std::size_t checked(const SocketType& input) const;
    template <typename T>
    void store(const SocketType& input, T value);

    std::vector<SocketValue> m_values;
    std::uint64_t m_modified = ~std::uint64_t(0);
    const NodeOwner* m_owner = nullptr;
};

} // namespace ccl
