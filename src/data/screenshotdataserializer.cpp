#include "data/screenshotdataserializer.h"

#include "data/domvalues.h"
#include "data/screenshotdata.h"
#include "data/sizedataserializer.h"

namespace {
const QString sizeTag = QStringLiteral("size");
}

QDomElement ScreenshotDataSerializer::marshal(const ScreenshotData& data, QDomDocument& document) const {
    QDomElement element = document.createElement(tagName());
    element.appendChild(SizeDataSerializer(sizeTag).marshal(data.size(), document));
    DomValues::appendChoice(document, element, "renderingType", data.renderingType());
    return element;
}

std::unique_ptr<ScreenshotData> ScreenshotDataSerializer::unmarshal(const QDomElement& element) const {
    auto data = std::make_unique<ScreenshotData>();
    const QDomElement size = element.firstChildElement(sizeTag);
    if (!size.isNull())
        data->setSize(SizeDataSerializer(sizeTag).unmarshal(size));
    DomValues::readChoice(element, "renderingType", *data, &ScreenshotData::setRenderingType);
    return data;
}
