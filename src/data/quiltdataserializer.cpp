#include "data/quiltdataserializer.h"

#include "data/domvalues.h"
#include "data/quiltdata.h"

QDomElement QuiltDataSerializer::marshal(const QuiltData& data, QDomDocument& document) const {
    QDomElement element = document.createElement(tagName());
    DomValues::appendChoice(document, element, "layout", data.layout());
    return element;
}

std::unique_ptr<QuiltData> QuiltDataSerializer::unmarshal(const QDomElement& element) const {
    auto data = std::make_unique<QuiltData>();
    DomValues::readChoice(element, "layout", *data, &QuiltData::setLayout);
    return data;
}
