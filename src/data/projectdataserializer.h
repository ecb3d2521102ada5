#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

class ProjectData;
class QFile;

// The "project" element: its creation time and one element per part. Stateless.
class ProjectDataSerializer final {
public:
    static QString tagName() { return QStringLiteral("project"); }

    QDomElement marshal(const ProjectData& project, QDomDocument& document, const QFile& file) const;
    // Never null; parts whose element is missing keep their defaults.
    std::unique_ptr<ProjectData> unmarshal(const QDomElement& element, const QFile& file) const;
};
