#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class QFile;
class ImageData;

// The "image" element with the blending settings and the view list. Stateless.
class ImageDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("image"); }

    QDomElement marshal(const ImageData& data, QDomDocument& document, const QFile& file) const;
    std::unique_ptr<ImageData> unmarshal(const QDomElement& element, const QFile& file) const;
};
