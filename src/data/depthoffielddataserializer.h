/*
 * Declares the conversion between the calculator's inputs and their DOM element; the caller owns
 * the object that is read.
 */
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class QFile;
class DepthOfFieldData;

// The "depthOfField" element. Stateless.
class DepthOfFieldDataSerializer final {
public:
    // unmarshal does not check the tag of its element, so callers should find it by this name.
    static QString tagName() { return QStringLiteral("depthOfField"); }

    QDomElement marshal(const DepthOfFieldData& data, QDomDocument& document, const QFile& file) const;
    std::unique_ptr<DepthOfFieldData> unmarshal(const QDomElement& element, const QFile& file) const;
};
