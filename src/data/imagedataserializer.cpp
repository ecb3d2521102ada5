#include "data/imagedataserializer.h"

#include "data/domvalues.h"
#include "data/filesdataserializer.h"
#include "data/imagedata.h"

#include <QFile>

QDomElement ImageDataSerializer::marshal(const ImageData& data, QDomDocument& document,
                                         const QFile& file) const {
    QDomElement element = document.createElement(tagName());
    DomValues::appendSwitch(document, element, "autoBlendEnabled", data.autoBlend());
    DomValues::appendText(document, element, "transitionCurveWeight", data.transitionCurveWeight());
    DomValues::appendChoice(document, element, "transitionCurveType", data.transitionCurveType());
    DomValues::appendCount(document, element, "sideImagesToBlend", data.sideImagesToBlend());
    element.appendChild(FilesDataSerializer().marshal(*data.files(), document, file));
    return element;
}

std::unique_ptr<ImageData> ImageDataSerializer::unmarshal(const QDomElement& element,
                                                          const QFile& file) const {
    auto data = std::make_unique<ImageData>();
    DomValues::readSwitch(element, "autoBlendEnabled", *data, &ImageData::setAutoBlend);
    DomValues::readText(element, "transitionCurveWeight", *data, &ImageData::setTransitionCurveWeight);
    DomValues::readChoice(element, "transitionCurveType", *data, &ImageData::setTransitionCurveType);
    DomValues::readCount(element, "sideImagesToBlend", *data, &ImageData::setSideImagesToBlend);
    const QDomElement files = element.firstChildElement(FilesDataSerializer::tagName());
    if (!files.isNull())
        data->setFiles(FilesDataSerializer().unmarshal(files, file));
    return data;
}
