/*
 * Writes the refocus settings as child elements and reads them back through the setters of a fresh
 * object.
 */
#include "data/bokehdataserializer.h"

#include "data/bokehdata.h"
#include "data/domvalues.h"
#include "data/position2ddataserializer.h"

#include <QFile>

namespace {
// Used for writing and for reading, so both sides agree on the tag.
const QString focusPointTag = QStringLiteral("focusPoint");
}

QDomElement BokehDataSerializer::marshal(const BokehData& data, QDomDocument& document, const QFile&) const {
    QDomElement element = document.createElement(tagName());
    DomValues::appendText(document, element, "blurAmount", data.blurAmount());
    element.appendChild(Position2DDataSerializer(focusPointTag).marshal(data.focusPoint(), document));
    return element;
}

std::unique_ptr<BokehData> BokehDataSerializer::unmarshal(const QDomElement& element, const QFile&) const {
    auto data = std::make_unique<BokehData>();
    // The setter emits signals, but nothing is connected to the new object yet.
    DomValues::readText(element, "blurAmount", *data, &BokehData::setBlurAmount);
    const QDomElement focusPoint = element.firstChildElement(focusPointTag);
    // Without this check a missing child would be parsed as a null element and the result would
    // replace the default point (0.5, 0.5).
    if (!focusPoint.isNull())
        data->setFocusPoint(Position2DDataSerializer(focusPointTag).unmarshal(focusPoint));
    return data;
}
