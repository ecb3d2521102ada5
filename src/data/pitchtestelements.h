/*
 * Writes and reads the six values that both kinds of pitch test have in common. As templates, the
 * two methods work on either data class without a shared base, relying only on equally named
 * getters and setters. Names used for writing and reading must match.
 */
#pragma once

#include "data/domvalues.h"

#include <QDomDocument>
#include <QDomElement>

// The six value elements both pitch-test elements hold, in the file's order
// (resolutions before the size, unlike the data objects' fields).
class PitchTestElements final {
public:
    // Appends to an element the caller has created, after whatever children it already has, such
    // as the optical test's type.
    template <typename Data>
    static void append(QDomDocument& document, QDomElement& element, const Data& data) {
        DomValues::appendText(document, element, "startPitch", data.startPitch());
        DomValues::appendText(document, element, "endPitch", data.endPitch());
        DomValues::appendText(document, element, "horizontalResolution", data.horizontalResolution());
        DomValues::appendText(document, element, "verticalResolution", data.verticalResolution());
        DomValues::appendText(document, element, "width", data.width());
        DomValues::appendText(document, element, "height", data.height());
    }

    // Sets the values through the data object's setters, so its change signals may fire while
    // reading.
    template <typename Data> static void read(const QDomElement& element, Data& data) {
        DomValues::readText(element, "startPitch", data, &Data::setStartPitch);
        DomValues::readText(element, "endPitch", data, &Data::setEndPitch);
        DomValues::readText(element, "horizontalResolution", data, &Data::setHorizontalResolution);
        DomValues::readText(element, "verticalResolution", data, &Data::setVerticalResolution);
        DomValues::readText(element, "width", data, &Data::setWidth);
        DomValues::readText(element, "height", data, &Data::setHeight);
    }
};
