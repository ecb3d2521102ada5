#pragma once

// The compare-then-assign step shared by every setter of the project's data
// objects: an unchanged value must not look like an edit.
class DataField final {
public:
    // Assigns value to field and returns true when they differed. Choices
    // compare by identifier, so a choice with the held identifier is no change.
    template <typename T> static bool update(T& field, const T& value) {
        if (field == value)
            return false;
        field = value;
        return true;
    }
};
