#pragma once

#include <QDomDocument>

#include <memory>

class ProjectData;
class QFile;

// Entry point of the ".tessaloom" project file. Runs on the GUI thread and
// reports nothing but its result.
class DataSerializer final {
public:
    // A default project created now.
    static std::unique_ptr<ProjectData> createDefaultProject();
    // Null when the file cannot be opened, is not well-formed XML or has no
    // "project" root. The file is given closed, with its name set.
    static std::unique_ptr<ProjectData> loadProject(QFile& file);
    // Writes through a temporary file that replaces the target only once
    // complete, so a failed save leaves the previous file as it was. A project
    // whose text would not read back is not written. True only once the disk
    // has confirmed the file; otherwise `cause`, when given, says why.
    static bool saveProject(const ProjectData& project, QFile& file, QString* cause = nullptr);

    std::unique_ptr<ProjectData> unmarshalProject(const QDomDocument& document, const QFile& file) const;
};
