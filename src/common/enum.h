#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

// Base of the named enumerations: T derives from Enum<T> and defines its values
// as constant static members in its own source file. Every value built with the
// constructor below is registered, in construction order; copies are not.
// Registration happens only during static initialisation, so later reads from
// any thread need no lock.
template <typename T>
class Enum {
public:
    std::int32_t id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }

    // Null when no value has this identifier.
    static const T* get(std::int32_t id) { return map().value(id, nullptr); }

    // Every value in the order of definition.
    static const QList<const T*>& list() { return values(); }

    // Identifier to value; a repeated identifier keeps the last value.
    static const QMap<std::int32_t, const T*>& map() { return registry(); }

    bool operator==(const Enum& other) const { return m_id == other.m_id; }
    bool operator!=(const Enum& other) const { return m_id != other.m_id; }

protected:
    Enum(std::int32_t id, const QString& name, const QString& label)
        : m_id(id)
        , m_name(name)
        , m_label(label) {
        const T* self = static_cast<const T*>(this);
        registry().insert(id, self);
        values().append(self);
    }

    Enum(const Enum&) = default;
    Enum& operator=(const Enum&) = default;
    ~Enum() = default;

private:
    // Created by the first registration, so they outlive every value.
    static QList<const T*>& values() {
        static QList<const T*> all;
        return all;
    }
    static QMap<std::int32_t, const T*>& registry() {
        static QMap<std::int32_t, const T*> byId;
        return byId;
    }

    std::int32_t m_id;
    QString m_name;
    QString m_label;
};
