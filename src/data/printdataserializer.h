#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class QFile;
class PrintData;

// The "print" element with the image part and its views. Stateless.
class PrintDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("print"); }

    QDomElement marshal(const PrintData& data, QDomDocument& document, const QFile& file) const;
    std::unique_ptr<PrintData> unmarshal(const QDomElement& element, const QFile& file) const;
};
