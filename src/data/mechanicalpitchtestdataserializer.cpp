#include "data/mechanicalpitchtestdataserializer.h"

#include "data/domvalues.h"
#include "data/mechanicalpitchtestdata.h"

#include <QFile>

QDomElement MechanicalPitchTestDataSerializer::marshal(const MechanicalPitchTestData& data,
                                                       QDomDocument& document, const QFile&) const {
    QDomElement element = document.createElement(tagName());
    DomValues::appendText(document, element, "startPitch", data.startPitch());
    DomValues::appendText(document, element, "endPitch", data.endPitch());
    DomValues::appendText(document, element, "horizontalResolution", data.horizontalResolution());
    DomValues::appendText(document, element, "verticalResolution", data.verticalResolution());
    DomValues::appendText(document, element, "width", data.width());
    DomValues::appendText(document, element, "height", data.height());
    return element;
}

std::unique_ptr<MechanicalPitchTestData>
MechanicalPitchTestDataSerializer::unmarshal(const QDomElement& element, const QFile&) const {
    auto data = std::make_unique<MechanicalPitchTestData>();
    DomValues::readText(element, "startPitch", *data, &MechanicalPitchTestData::setStartPitch);
    DomValues::readText(element, "endPitch", *data, &MechanicalPitchTestData::setEndPitch);
    DomValues::readText(element, "horizontalResolution", *data,
                        &MechanicalPitchTestData::setHorizontalResolution);
    DomValues::readText(element, "verticalResolution", *data,
                        &MechanicalPitchTestData::setVerticalResolution);
    DomValues::readText(element, "width", *data, &MechanicalPitchTestData::setWidth);
    DomValues::readText(element, "height", *data, &MechanicalPitchTestData::setHeight);
    return data;
}
