/*
 * Writes a point as an element with the tag given at construction and reads one back.
 */
#include "data/position2ddataserializer.h"

#include "data/domvalues.h"

Position2DDataSerializer::Position2DDataSerializer(const QString& tagName)
    : m_tagName(tagName) {}

QDomElement Position2DDataSerializer::marshal(const Position2DData& data, QDomDocument& document) const {
    QDomElement element = document.createElement(m_tagName);
    DomValues::appendText(document, element, "x", data.x());
    DomValues::appendText(document, element, "y", data.y());
    return element;
}

// Does not fall back to a default point: an element with only a y of "2" gives an empty x, not
// "0.0".
Position2DData Position2DDataSerializer::unmarshal(const QDomElement& element) const {
    return Position2DData(DomValues::text(element, "x").value_or(QString()),
                          DomValues::text(element, "y").value_or(QString()));
}
