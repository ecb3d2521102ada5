#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class QFile;
class MechanicalPitchTestData;

// The "mechanicalPitchTest" element; resolutions come before the size in the file. Stateless.
class MechanicalPitchTestDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("mechanicalPitchTest"); }

    QDomElement marshal(const MechanicalPitchTestData& data, QDomDocument& document, const QFile& file) const;
    std::unique_ptr<MechanicalPitchTestData> unmarshal(const QDomElement& element, const QFile& file) const;
};
