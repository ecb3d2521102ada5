#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class QuiltData;

// The "quilt" element. Stateless.
class QuiltDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("quilt"); }

    QDomElement marshal(const QuiltData& data, QDomDocument& document) const;
    std::unique_ptr<QuiltData> unmarshal(const QDomElement& element) const;
};
