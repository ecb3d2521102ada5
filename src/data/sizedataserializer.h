#pragma once

#include "data/sizedata.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// A size as an element of the given tag with "width" and "height" children.
class SizeDataSerializer final {
public:
    explicit SizeDataSerializer(const QString& tagName);

    QDomElement marshal(const SizeData& data, QDomDocument& document) const;
    // A missing child gives an empty text.
    SizeData unmarshal(const QDomElement& element) const;

private:
    QString m_tagName;
};
