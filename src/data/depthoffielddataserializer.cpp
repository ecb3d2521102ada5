/*
 * Converts the calculator's inputs to a DOM element with one text child per field, and back. The
 * tags in the two methods must match, or a saved value would be dropped on loading.
 */
#include "data/depthoffielddataserializer.h"

#include "data/depthoffielddata.h"
#include "data/domvalues.h"

#include <QFile>

QDomElement DepthOfFieldDataSerializer::marshal(const DepthOfFieldData& data, QDomDocument& document,
                                                const QFile&) const {
    // Created by the document but not attached to it; the caller has to append the returned
    // element.
    QDomElement element = document.createElement(tagName());
    DomValues::appendText(document, element, "opticalPitch", data.opticalPitch());
    DomValues::appendText(document, element, "horizontalResolution", data.horizontalResolution());
    DomValues::appendText(document, element, "angleOfView", data.angleOfView());
    return element;
}

std::unique_ptr<DepthOfFieldData> DepthOfFieldDataSerializer::unmarshal(const QDomElement& element,
                                                                        const QFile&) const {
    auto data = std::make_unique<DepthOfFieldData>();
    // Each child is looked up by name, so their order does not matter, and a missing one leaves
    // the field empty.
    DomValues::readText(element, "opticalPitch", *data, &DepthOfFieldData::setOpticalPitch);
    DomValues::readText(element, "horizontalResolution", *data, &DepthOfFieldData::setHorizontalResolution);
    DomValues::readText(element, "angleOfView", *data, &DepthOfFieldData::setAngleOfView);
    return data;
}
