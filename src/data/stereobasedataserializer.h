#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class QFile;
class StereoBaseData;

// The "stereoBase" element. Stateless.
class StereoBaseDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("stereoBase"); }

    QDomElement marshal(const StereoBaseData& data, QDomDocument& document, const QFile& file) const;
    std::unique_ptr<StereoBaseData> unmarshal(const QDomElement& element, const QFile& file) const;
};
