/*
 * Maps enum names to integers by a linear search in insertion order, so a name inserted twice
 * resolves to its first value.
 */
#pragma once

#include "cycles/util/colorspace.h"

#include <utility>
#include <vector>

namespace ccl {

// Names and values of an enum socket.
class NodeEnum {
public:
    void insert(const char* name, int value) { m_entries.emplace_back(ustring(name), value); }
    bool exists(ustring name) const { return find(name) != nullptr; }
    // The result points into m_entries, so a later insert can invalidate it.
    const int* find(ustring name) const {
        for (const auto& [entryName, value] : m_entries)
            if (entryName == name)
                return &value;
        return nullptr;
    }

private:
    std::vector<std::pair<ustring, int>> m_entries;
};

} // namespace ccl
