#include "data/opticalpitchtestdataserializer.h"

#include "data/domvalues.h"
#include "data/opticalpitchtestdata.h"

#include <QFile>

QDomElement OpticalPitchTestDataSerializer::marshal(const OpticalPitchTestData& data, QDomDocument& document,
                                                    const QFile&) const {
    QDomElement element = document.createElement(tagName());
    DomValues::appendText(document, element, "type", data.type());
    DomValues::appendText(document, element, "startPitch", data.startPitch());
    DomValues::appendText(document, element, "endPitch", data.endPitch());
    DomValues::appendText(document, element, "horizontalResolution", data.horizontalResolution());
    DomValues::appendText(document, element, "verticalResolution", data.verticalResolution());
    DomValues::appendText(document, element, "width", data.width());
    DomValues::appendText(document, element, "height", data.height());
    return element;
}

std::unique_ptr<OpticalPitchTestData> OpticalPitchTestDataSerializer::unmarshal(const QDomElement& element,
                                                                                const QFile&) const {
    auto data = std::make_unique<OpticalPitchTestData>();
    DomValues::readText(element, "type", *data, &OpticalPitchTestData::setType);
    DomValues::readText(element, "startPitch", *data, &OpticalPitchTestData::setStartPitch);
    DomValues::readText(element, "endPitch", *data, &OpticalPitchTestData::setEndPitch);
    DomValues::readText(element, "horizontalResolution", *data,
                        &OpticalPitchTestData::setHorizontalResolution);
    DomValues::readText(element, "verticalResolution", *data, &OpticalPitchTestData::setVerticalResolution);
    DomValues::readText(element, "width", *data, &OpticalPitchTestData::setWidth);
    DomValues::readText(element, "height", *data, &OpticalPitchTestData::setHeight);
    return data;
}
