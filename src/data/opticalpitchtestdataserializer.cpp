/*
 * Writes an optical pitch test as an XML element and reads it back. The type is handled here, the
 * six values by PitchTestElements.
 */
#include "data/opticalpitchtestdataserializer.h"

#include "data/domvalues.h"
#include "data/opticalpitchtestdata.h"
#include "data/pitchtestelements.h"

#include <QFile>

QDomElement OpticalPitchTestDataSerializer::marshal(const OpticalPitchTestData& data, QDomDocument& document,
                                                    const QFile&) const {
    QDomElement element = document.createElement(tagName());
    // Appended before the shared values, which puts it ahead of them in the file.
    DomValues::appendText(document, element, "type", data.type());
    PitchTestElements::append(document, element, data);
    return element;
}

std::unique_ptr<OpticalPitchTestData> OpticalPitchTestDataSerializer::unmarshal(const QDomElement& element,
                                                                                const QFile&) const {
    auto data = std::make_unique<OpticalPitchTestData>();
    // The element name must stay the one marshal writes, or stored types would no longer be found.
    DomValues::readText(element, "type", *data, &OpticalPitchTestData::setType);
    PitchTestElements::read(element, *data);
    return data;
}
