#include "data/simulationvideodataserializer.h"

#include "data/domvalues.h"
#include "data/simulationvideodata.h"

QDomElement SimulationVideoDataSerializer::marshal(const SimulationVideoData& data,
                                                   QDomDocument& document) const {
    QDomElement element = document.createElement(tagName());
    DomValues::appendChoice(document, element, "format", data.format());
    DomValues::appendChoice(document, element, "resolution", data.resolution());
    DomValues::appendSwitch(document, element, "backAndForth", data.isBackAndForthEnabled());
    DomValues::appendChoice(document, element, "renderingType", data.renderingType());
    DomValues::appendSwitch(document, element, "noFlipping", data.isNoFlippingEnabled());
    DomValues::appendText(document, element, "frames", data.frames());
    DomValues::appendSwitch(document, element, "autoFrames", data.isAutoFramesEnabled());
    return element;
}

std::unique_ptr<SimulationVideoData>
SimulationVideoDataSerializer::unmarshal(const QDomElement& element) const {
    auto data = std::make_unique<SimulationVideoData>();
    DomValues::readChoice(element, "format", *data, &SimulationVideoData::setFormat);
    DomValues::readChoice(element, "resolution", *data, &SimulationVideoData::setResolution);
    DomValues::readSwitch(element, "backAndForth", *data, &SimulationVideoData::setBackAndForthEnabled);
    DomValues::readChoice(element, "renderingType", *data, &SimulationVideoData::setRenderingType);
    DomValues::readSwitch(element, "noFlipping", *data, &SimulationVideoData::setNoFlippingEnabled);
    DomValues::readText(element, "frames", *data, &SimulationVideoData::setFrames);
    DomValues::readSwitch(element, "autoFrames", *data, &SimulationVideoData::setAutoFramesEnabled);
    return data;
}
