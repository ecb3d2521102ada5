#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class QFile;
class FilesData;

// The "files" element: one "file" per view, its path relative to the project
// folder where it lies under it. Stateless.
class FilesDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("files"); }

    QDomElement marshal(const FilesData& data, QDomDocument& document, const QFile& file) const;
    std::unique_ptr<FilesData> unmarshal(const QDomElement& element, const QFile& file) const;
};
