#pragma once

#include <QString>

// Finds a named enumeration value by its stored name: exact and case-sensitive,
// null when no value carries the name (the caller keeps its default).
class EnumLookup final {
public:
    template <typename T> static const T* byName(const QString& name) {
        for (const T* value : T::list()) {
            if (value->name() == name)
                return value;
        }
        return nullptr;
    }
};
