#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class SimulationVideoData;

// The "video" element of the simulation. Stateless.
class SimulationVideoDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("video"); }

    QDomElement marshal(const SimulationVideoData& data, QDomDocument& document) const;
    std::unique_ptr<SimulationVideoData> unmarshal(const QDomElement& element) const;
};
