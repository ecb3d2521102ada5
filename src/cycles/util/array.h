/*
 * Wraps std::vector in a small container whose iterators are plain pointers, so growing it
 * invalidates pointers and iterators taken earlier. Copying and comparing go element by element,
 * as the vector does them.
 */
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace ccl {

// Growable array of plain values with the interface of the path tracer's own container.
template <typename T>
class array {
    // std::vector<bool> packs its elements into bits and has no pointer to them.
    static_assert(!std::is_same_v<T, bool>, "array<bool> would lose data()");

public:
    array() = default;
    explicit array(std::size_t size)
        : m_items(size) {}

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    std::size_t capacity() const { return m_items.capacity(); }
    T* data() { return m_items.data(); }
    const T* data() const { return m_items.data(); }
    T& operator[](std::size_t i) { return m_items[i]; }
    const T& operator[](std::size_t i) const { return m_items[i]; }
    T* begin() { return m_items.data(); }
    T* end() { return m_items.data() + m_items.size(); }
    const T* begin() const { return m_items.data(); }
    const T* end() const { return m_items.data() + m_items.size(); }

    // New elements are value-initialised, so numbers start at zero; the returned pointer replaces
    // older ones.
    T* resize(std::size_t size) {
        m_items.resize(size);
        return m_items.data();
    }
    void reserve(std::size_t size) { m_items.reserve(size); }
    void clear() { m_items.clear(); }
    void push_back_slow(const T& value) { m_items.push_back(value); }
    // The caller reserved room beforehand; behaves like push_back_slow otherwise.
    void push_back_reserved(const T& value) { m_items.push_back(value); }
    void steal_data(array& other) {
        // Without this check, stealing from itself would end in clearing its own items. Otherwise
        // the other array is left empty and reusable.
        if (this != &other) {
            m_items = std::move(other.m_items);
            other.m_items.clear();
        }
    }

    bool operator==(const array&) const = default;

private:
    std::vector<T> m_items;
};

} // namespace ccl
