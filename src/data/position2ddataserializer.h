#pragma once

#include "data/position2ddata.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// A point as an element of the given tag with "x" and "y" children.
class Position2DDataSerializer final {
public:
    explicit Position2DDataSerializer(const QString& tagName);

    QDomElement marshal(const Position2DData& data, QDomDocument& document) const;
    // A missing child gives an empty text.
    Position2DData unmarshal(const QDomElement& element) const;

private:
    QString m_tagName;
};
