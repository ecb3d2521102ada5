#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class ScreenshotData;

// The "screenshot" element with its "size" and rendering type. Stateless.
class ScreenshotDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("screenshot"); }

    QDomElement marshal(const ScreenshotData& data, QDomDocument& document) const;
    std::unique_ptr<ScreenshotData> unmarshal(const QDomElement& element) const;
};
