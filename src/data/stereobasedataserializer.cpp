#include "data/stereobasedataserializer.h"

#include "data/domvalues.h"
#include "data/stereobasedata.h"

#include <QFile>

QDomElement StereoBaseDataSerializer::marshal(const StereoBaseData& data, QDomDocument& document,
                                              const QFile&) const {
    QDomElement element = document.createElement(tagName());
    DomValues::appendText(document, element, "angleOfView", data.angleOfView());
    DomValues::appendText(document, element, "targetDistance", data.targetDistance());
    return element;
}

std::unique_ptr<StereoBaseData> StereoBaseDataSerializer::unmarshal(const QDomElement& element,
                                                                    const QFile&) const {
    auto data = std::make_unique<StereoBaseData>();
    DomValues::readText(element, "angleOfView", *data, &StereoBaseData::setAngleOfView);
    DomValues::readText(element, "targetDistance", *data, &StereoBaseData::setTargetDistance);
    return data;
}
