/*
 * Writes a mechanical pitch test as an XML element and reads it back, with the child elements left
 * to PitchTestElements in both directions.
 */
#include "data/mechanicalpitchtestdataserializer.h"

#include "data/mechanicalpitchtestdata.h"
#include "data/pitchtestelements.h"

#include <QFile>

QDomElement MechanicalPitchTestDataSerializer::marshal(const MechanicalPitchTestData& data,
                                                       QDomDocument& document, const QFile&) const {
    QDomElement element = document.createElement(tagName());
    PitchTestElements::append(document, element, data);
    return element;
}

std::unique_ptr<MechanicalPitchTestData>
MechanicalPitchTestDataSerializer::unmarshal(const QDomElement& element, const QFile&) const {
    auto data = std::make_unique<MechanicalPitchTestData>();
    // Fills the object through its setters; no listener is connected yet, so signals emitted here
    // reach nobody.
    PitchTestElements::read(element, *data);
    return data;
}
