#include "data/sizedataserializer.h"

#include "data/domvalues.h"

SizeDataSerializer::SizeDataSerializer(const QString& tagName)
    : m_tagName(tagName) {}

QDomElement SizeDataSerializer::marshal(const SizeData& data, QDomDocument& document) const {
    QDomElement element = document.createElement(m_tagName);
    DomValues::appendText(document, element, "width", data.width());
    DomValues::appendText(document, element, "height", data.height());
    return element;
}

SizeData SizeDataSerializer::unmarshal(const QDomElement& element) const {
    return SizeData(DomValues::text(element, "width").value_or(QString()),
                    DomValues::text(element, "height").value_or(QString()));
}
