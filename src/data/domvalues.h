#pragma once

#include "data/enumlookup.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <optional>

// The value kinds of the project file: texts, counts, switches and choices,
// each the whole text of its own element. Reading is lenient: a missing or
// unusable value leaves the data object's default.
class DomValues final {
public:
    // The value text is always appended, so an empty value is written as a
    // start and an end tag, never self-closing.
    static void appendText(QDomDocument& document, QDomElement& parent, const QString& tag,
                           const QString& text);
    static void appendSwitch(QDomDocument& document, QDomElement& parent, const QString& tag, bool value);
    static void appendCount(QDomDocument& document, QDomElement& parent, const QString& tag, int value);
    template <typename Choice>
    static void appendChoice(QDomDocument& document, QDomElement& parent, const QString& tag,
                             const Choice& value) {
        appendText(document, parent, tag, value.name());
    }

    // The text of the first child element with that exact name, or nothing.
    static std::optional<QString> text(const QDomElement& parent, const QString& tag);
    // A decimal 32-bit integer with blanks around it allowed, else 0.
    static int toCount(const QString& text);
    // True only for the exact text "true".
    static bool toSwitch(const QString& text);

    template <typename Object>
    static void readText(const QDomElement& parent, const QString& tag, Object& object,
                         void (Object::*setter)(const QString&)) {
        if (const auto value = text(parent, tag))
            (object.*setter)(*value);
    }
    template <typename Object>
    static void readSwitch(const QDomElement& parent, const QString& tag, Object& object,
                           void (Object::*setter)(bool)) {
        if (const auto value = text(parent, tag))
            (object.*setter)(toSwitch(*value));
    }
    template <typename Object>
    static void readCount(const QDomElement& parent, const QString& tag, Object& object,
                          void (Object::*setter)(int)) {
        if (const auto value = text(parent, tag))
            (object.*setter)(toCount(*value));
    }
    // Choices are read by name only; labels and other spellings keep the default.
    template <typename Choice, typename Object>
    static void readChoice(const QDomElement& parent, const QString& tag, Object& object,
                           void (Object::*setter)(const Choice&)) {
        if (const auto value = text(parent, tag)) {
            if (const Choice* choice = EnumLookup::byName<Choice>(*value))
                (object.*setter)(*choice);
        }
    }
};
