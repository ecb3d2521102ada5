#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class QFile;
class SimulationData;

// The "simulation" element with the screenshot and video parts; the
// refractive index is not stored. Stateless.
class SimulationDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("simulation"); }

    QDomElement marshal(const SimulationData& data, QDomDocument& document, const QFile& file) const;
    std::unique_ptr<SimulationData> unmarshal(const QDomElement& element, const QFile& file) const;
};
