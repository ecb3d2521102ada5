#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class BokehData;
class QFile;

// The "bokeh" element with the blur amount and the focus point. Stateless.
class BokehDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("bokeh"); }

    QDomElement marshal(const BokehData& data, QDomDocument& document, const QFile& file) const;
    std::unique_ptr<BokehData> unmarshal(const QDomElement& element, const QFile& file) const;
};
