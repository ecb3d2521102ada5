#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class QFile;
class OpticalPitchTestData;

// The "opticalPitchTest" element; resolutions come before the size in the file. Stateless.
class OpticalPitchTestDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("opticalPitchTest"); }

    QDomElement marshal(const OpticalPitchTestData& data, QDomDocument& document, const QFile& file) const;
    std::unique_ptr<OpticalPitchTestData> unmarshal(const QDomElement& element, const QFile& file) const;
};
