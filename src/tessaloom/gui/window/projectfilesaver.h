#pragma once

#include <QString>

class ProjectData;
class QWidget;

// What the two save actions share: the project file's name and the write that
// marks the project saved.
class ProjectFileSaver final {
public:
    ProjectFileSaver() = delete;

    // The path with ".tessaloom" appended unless it already ends with it in any letter case.
    static QString withProjectExtension(const QString& path);
    // Asks for a project file name; empty when cancelled.
    static QString askForFile(QWidget* parent);
    // Writes the project; on success records the path and marks it saved, on
    // failure shows "Error saving project!" and changes nothing.
    static bool write(ProjectData& project, const QString& path, QWidget* parent);
};
